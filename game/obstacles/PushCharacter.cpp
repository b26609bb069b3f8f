/*
 * Push finds the character, asks ForceFor for a force at its position, applies it from this
 * object's position and then declares the character dead.
 */
#include "game/obstacles/PushCharacter.h"

#include "game/combat/Character.h"
#include "platform/content/registry.h"

#include <glm/geometric.hpp>

PHX_REGISTER_COMPONENT(PushCharacter, [](auto& t) {
    t.Field("force", &PushCharacter::force);
    t.Field("direction", &PushCharacter::direction);
    t.Field("towardsCenter", &PushCharacter::towardsCenter);
    t.Operation("Push", &PushCharacter::Push);
});

phx::Vec3 PushCharacter::ForceFor(phx::Vec3 at) const {
    phx::Vec3 d = towardsCenter ? gameObject().position() - at : gameObject().TransformVector(direction);
    const float len = glm::length(d);
    // Normalising makes distance irrelevant, and the length test keeps a character standing
    // exactly at the centre from causing a division by zero.
    d = len > 0.00001f ? d / len : phx::Vec3(0.0f);
    // A force of 500 with a 0.02 s step gives a vector of length 10.
    return d * force * engine().clock().fixedDeltaTime;
}

void PushCharacter::Push(Character& target) {
    // The character itself, or the one its collider belongs to.
    Character* c = target.gameObject().GetComponentInParent<Character>(true);
    if (!c || c->IsDying()) return;
    c->Push(ForceFor(c->gameObject().position()), gameObject().position());
    c->OnCharacterDead();
}
