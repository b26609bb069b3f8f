#pragma once
// The catapult's animation controller, registered under "Catapult" at start-up: "Idle", and
// "Shoot" (by the "Shoot" trigger) back to "Idle" when its clip ends.

#include "platform/animation.h"

phx::AnimatorController CatapultAnimatorController();
