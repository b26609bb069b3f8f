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

    void SetSpeed(float newSpeed);
    void MoveToward(phx::Vec3 target);
    void Push(phx::Vec3 force, phx::Vec3 position);
    bool IsPushed() const { return isPushed; }

    void OnCreate() override;
    void Start() override;
    void FixedUpdate() override;

private:
    phx::Ref<CharacterBody> body;
    // CharacterBody's agent, found as it finds it: the step sets it without reading the body.
    phx::Ref<phx::NavigationAgent> agent_;
    phx::Ref<Character> character;
    bool isPushed = false;
};
