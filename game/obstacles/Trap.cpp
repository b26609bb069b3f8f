/*
 * Kill checks the character's own dying state first and then its Health, since either may already
 * have ended it, before calling Health::Kill.
 */
#include "game/obstacles/Trap.h"

#include "game/combat/Character.h"
#include "game/combat/Health.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(Trap, [](auto& t) { t.Operation("Kill", &Trap::Kill); });

void Trap::Kill(Character& character) {
    if (character.IsDying()) return;
    Health* health = character.gameObject().GetComponent<Health>();
    if (health && !health->IsDead() && !health->IsDying()) health->Kill();
}
