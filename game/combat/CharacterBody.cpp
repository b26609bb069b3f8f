/*
 * Caches the object's navigation agent and rigid body at creation; either may be absent, and the
 * getters then return null.
 */
#include "game/combat/CharacterBody.h"

#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(CharacterBody, [](auto&) {});

void CharacterBody::OnCreate() {
    agent = GetComponent<phx::NavigationAgent>();
    physicsBody = GetComponent<phx::RigidBody>();
}

phx::NavigationAgent* CharacterBody::NavigationAgent() const { return agent.get(); }
phx::RigidBody* CharacterBody::PhysicsBody() const { return physicsBody.get(); }

float CharacterBody::GetCurrentSpeed() const {
    const phx::NavigationAgent* a = agent.get();
    // Length of the full velocity, vertical part included: (3, 0, 4) gives 5. Character's
    // FixedUpdate computes the same value itself, so keep both alike.
    return a ? glm::length(a->velocity()) : 0.0f;
}
