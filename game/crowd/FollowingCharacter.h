#pragma once
// Walks a soldier to the point its crowd gives it, slowing down near it; turns it into a free physics
// body, for good, when a trap pushes it.

#include "platform/core/engine.h"

class CharacterBody;
class Character;
namespace phx {
class NavigationAgent;
}

class FollowingCharacter : public phx::Component {
public:
    float maxSpeed = 3.5f;
    float minSpeed = 0.7f;
    float slowingDistance = 3.0f;

private:
    // All the step reads, in the cache line after the component's own.
    bool isPushed = false;
    phx::Ref<Character> character;
    phx::Ref<CharacterBody> body;
    // CharacterBody's agent, found as it finds it: the step sets it without reading the body.
    phx::Ref<phx::NavigationAgent> agent_;

public:
    void SetSpeed(float newSpeed);
    void MoveToward(phx::Vec3 target);
    void Push(phx::Vec3 force, phx::Vec3 position);
    bool IsPushed() const { return isPushed; }
    // Where the agent was, for fetching it ahead in a walk over a crowd; never read through.
    const void* AgentAddress() const { return agent_.address(); }

    void OnCreate() override;
    void Start() override;
    void FixedUpdate() override;
};
