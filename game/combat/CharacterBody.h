#pragma once
// The soldier's movers: the navigation agent that walks it and the physics body used when pushed.

#include "platform/core/engine.h"

namespace phx {
class NavigationAgent;
class RigidBody;
}  // namespace phx

class CharacterBody : public phx::Component {
public:
    phx::NavigationAgent* NavigationAgent() const;
    phx::RigidBody* PhysicsBody() const;
    // Length of the agent's velocity, vertical part included.
    float GetCurrentSpeed() const;

    void OnCreate() override;

private:
    phx::Ref<phx::NavigationAgent> agent;
    phx::Ref<phx::RigidBody> physicsBody;
};
