/*
 * Steers one soldier through its navigation agent. MoveToward hands the agent a destination, and
 * FixedUpdate sets its speed from the distance left. Push ends the steering: it turns the agent
 * off, hands the body to physics and sets isPushed, which makes MoveToward ignore new targets.
 */
#include "game/crowd/FollowingCharacter.h"

#include "game/combat/Character.h"
#include "game/combat/CharacterBody.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(FollowingCharacter, [](auto& t) {
    t.Field("maxSpeed", &FollowingCharacter::maxSpeed);
    t.Field("minSpeed", &FollowingCharacter::minSpeed);
    t.Field("slowingDistance", &FollowingCharacter::slowingDistance);
    t.Operation("SetSpeed", &FollowingCharacter::SetSpeed);
    t.Operation("MoveToward", &FollowingCharacter::MoveToward);
});

void FollowingCharacter::OnCreate() {
    body = GetComponent<CharacterBody>();
    character = GetComponent<Character>();
    if (body) agent_ = GetComponent<phx::NavigationAgent>();
}

void FollowingCharacter::Start() {
    if (CharacterBody* b = body.get())
        if (phx::NavigationAgent* agent = b->NavigationAgent()) agent->SetEnabled(true);
}

void FollowingCharacter::SetSpeed(float newSpeed) {
    maxSpeed = newSpeed;
    // A speed of 6 gives a minimum of 1.2.
    minSpeed = newSpeed / 5.0f;
}

void FollowingCharacter::MoveToward(phx::Vec3 target) {
    if (isPushed || !body) return;
    if (phx::NavigationAgent* agent = agent_.get()) agent->SetDestination(target);
}

void FollowingCharacter::FixedUpdate() {
    const Character* c = character.get();
    // Other teams keep whatever speed their agent already has; distance changes it for Blue alone.
    if (!c || c->GetTeam() != Team::Blue) return;
    phx::NavigationAgent* agent = body ? agent_.get() : nullptr;
    if (!agent) return;
    // A zero slowing distance in level data means no slowing: full speed until the slot.
    const float remaining = agent->remainingDistance();
    const float f =
        slowingDistance > 0.0f ? std::clamp(remaining / slowingDistance, 0.0f, 1.0f) : (remaining > 0.0f ? 1.0f : 0.0f);
    // With speeds 1.2 and 6, a slowing distance of 2 and 1 left to go, f is 0.5 and the speed 3.6.
    // At the slot it is minSpeed, not zero.
    agent->SetSpeed(minSpeed + (maxSpeed - minSpeed) * f);
}

void FollowingCharacter::Push(phx::Vec3 force, phx::Vec3 position) {
    CharacterBody* b = body.get();
    if (b) {
        // The agent goes off first, so it does not steer the object while physics moves it.
        if (phx::NavigationAgent* agent = b->NavigationAgent()) agent->SetEnabled(false);
        if (phx::RigidBody* rb = b->PhysicsBody()) {
            // A kinematic body does not respond to forces, so this has to come before the push.
            rb->SetKinematic(false);
            rb->SetUseGravity(true);
            rb->SetFreezeRotation(true, true, true);
            rb->AddForceAtPosition(force, position);
        }
    }
    isPushed = true;
}
