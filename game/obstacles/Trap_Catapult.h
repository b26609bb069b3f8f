#pragma once
// A catapult plate: TriggerCatapult waits 0.1 game seconds, then throws every character standing on
// the plate (an oriented box 2.6 × 1.0 × 2.6 around the plate's box collider) with the PushCharacter
// on the same object, and plays its "Shoot" animation.
//
// A caller may rely on:
// - Triggers while a shot is pending are ignored: two triggers within 0.1 s fire once.
// - A shot that finds the arm still moving (not in "Idle", or less than 0.1 s since the last shot) is
//   retried every 0.1 s until the arm is idle; the catapult is never left stuck pending.
// - A shot always completes: time stamp, "Shoot" trigger, re-armed, also with nobody on the plate.
// - Colliders on the plate that belong to no character are skipped.
// Must assume: the animation controller has a state "Idle" and a trigger "Shoot"; a catapult without
// an animator counts as idle.

#include "platform/core/engine.h"
#include "platform/core/types.h"

namespace phx {
class Animator;
class BoxCollider;
}  // namespace phx
class PushCharacter;

class Trap_Catapult : public phx::Component {
public:
    phx::LayerMask charactersLayer;

    Trap_Catapult();

    bool IsIdle() const;
    float ShootDelay() const;
    bool isTriggered() const { return triggered; }
    int idleHash() const { return idleHash_; }
    int shootHash() const { return shootHash_; }

    void TriggerCatapult();

    void OnCreate() override;

    static constexpr float kShootDelay = 0.1f;
    static constexpr float kRecovery = 0.1f;
    static constexpr int kMaxThrown = 64;

private:
    void Shoot();

    phx::Ref<phx::BoxCollider> boxCollider;
    phx::Ref<phx::Animator> animator;
    phx::Ref<PushCharacter> pushCharacter;
    int idleHash_ = -1;
    int shootHash_ = -1;
    float shootTime = 0.0f;
    bool triggered = false;
};
