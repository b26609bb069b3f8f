/*
 * Pushes a rigid body along a set direction; an object that is gone or has no rigid body is passed
 * over.
 */
#include "game/obstacles/BodyForceModifier.h"

#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <glm/geometric.hpp>

PHX_REGISTER_COMPONENT(BodyForceModifier, [](auto& t) {
    t.Field("force", &BodyForceModifier::force);
    t.Field("direction", &BodyForceModifier::direction);
    t.Operation("Modify", &BodyForceModifier::Modify);
});

phx::Vec3 BodyForceModifier::Force() const {
    const float len = glm::length(direction);
    const phx::Vec3 d = len > 0.00001f ? direction / len : phx::Vec3(0.0f);
    // With the default values and a step of 0.02 s, 12000 × 0.02 = 240 along (0, 0.857, -0.514)
    // gives about (0, 206, -123).
    return d * force * engine().clock().fixedDeltaTime;
}

void BodyForceModifier::Modify(phx::ObjectRef body) {
    phx::GameObject* o = body.get();
    if (!o) return;
    if (phx::RigidBody* rb = o->GetComponent<phx::RigidBody>()) rb->AddForce(Force(), phx::ForceMode::Force);
}
