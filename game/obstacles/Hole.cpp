/*
 * Kill passes the character to the PushCharacter looked up once at creation; with none on the
 * object, nothing happens.
 */
#include "game/obstacles/Hole.h"

#include "game/combat/Character.h"
#include "game/obstacles/PushCharacter.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(Hole, [](auto& t) { t.Operation("Kill", &Hole::Kill); });

void Hole::OnCreate() { pushCharacter = GetComponent<PushCharacter>(); }

void Hole::Kill(Character& character) {
    if (PushCharacter* p = pushCharacter.get()) p->Push(character);
}
