#pragma once
// The soldier's animation controller, registered under "Soldier" at start-up.
// States "Idle", "Run" (by "Speed" > 0.1), "Blocking" (by "Blocking"), and one attack state per
// weapon, "BowAttack", "HammerAttack", "SpearAttack", "FistAttack" (by "Attack" with "Weapon"
// 1..4); each attack clip calls Character.ApplyDamage at its hit moment and
// WarriorBehaviour.AttackFinished at its end moment, then returns to "Idle".

#include "platform/animation.h"

phx::AnimatorController SoldierAnimatorController();
