/*
 * A trigger schedules Shoot, which either reschedules itself while the arm is busy or throws
 * whoever the box query finds, starts the animation and re-arms. The triggered flag spans that
 * whole path, retries included, so only one shot is ever pending.
 */
#include "game/obstacles/Trap_Catapult.h"

// The throw is an oriented-box query around the plate into a fixed array, then one push per
// character found; the completing steps run whatever the query found.

#include "game/combat/Character.h"
#include "game/flow/GameLayers.h"
#include "game/obstacles/PushCharacter.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <array>

PHX_REGISTER_COMPONENT(Trap_Catapult, [](auto& t) {
    t.LayerMaskField("charactersLayer", &Trap_Catapult::charactersLayer);
    t.Operation("TriggerCatapult", &Trap_Catapult::TriggerCatapult);
});

Trap_Catapult::Trap_Catapult() : charactersLayer(GameLayers::Mask(GameLayers::Character)) {}

void Trap_Catapult::OnCreate() {
    boxCollider = GetComponentInChildren<phx::BoxCollider>(true);
    animator = GetComponentInChildren<phx::Animator>(true);
    pushCharacter = GetComponent<PushCharacter>();
    idleHash_ = phx::Animator::StringToHash("Idle");
    shootHash_ = phx::Animator::StringToHash("Shoot");
}

// shootTime is on the level clock and starts at 0, so the first 0.1 s of a level also counts as
// recovery.
float Trap_Catapult::ShootDelay() const { return static_cast<float>(engine().clock().timeSinceLevelLoad) - shootTime; }

bool Trap_Catapult::IsIdle() const {
    // The time test comes first because the animator may still report Idle just after the trigger
    // is set.
    if (ShootDelay() < kRecovery) return false;
    const phx::Animator* a = animator.get();
    return !a || a->GetCurrentAnimatorStateInfo(0).shortNameHash == idleHash_;
}

void Trap_Catapult::TriggerCatapult() {
    if (triggered) return;
    triggered = true;
    Invoke(&Trap_Catapult::Shoot, kShootDelay);
}

void Trap_Catapult::Shoot() {
    if (!IsIdle()) {
        // triggered stays true here, so triggers arriving during the retries are still ignored.
        Invoke(&Trap_Catapult::Shoot, kRecovery);  // the arm is still moving: try again shortly
        return;
    }
    if (const phx::BoxCollider* box = boxCollider.get()) {
        const phx::GameObject& plate = box->gameObject();
        std::array<phx::Collider*, kMaxThrown> found{};
        // The vector holds half extents, hence a box of 2.6 by 1.0 by 2.6; the collider supplies
        // only the centre and rotation, not the size.
        const int n = phx::Physics::Of(engine()).OverlapBox(
            plate.TransformPoint(box->center), phx::Vec3(1.3f, 0.5f, 1.3f), plate.rotation(), charactersLayer, found);
        // A character with several colliders can be found more than once; Push skips it once it is
        // dying.
        PushCharacter* pusher = pushCharacter.get();
        for (int i = 0; i < n && pusher; ++i)
            if (Character* c = found[static_cast<std::size_t>(i)]->gameObject().GetComponentInParent<Character>())
                pusher->Push(*c);
    }
    shootTime = static_cast<float>(engine().clock().timeSinceLevelLoad);
    if (phx::Animator* a = animator.get()) a->SetTrigger(shootHash_);
    // Cleared last, so a trigger made while the throw is running does not schedule a second shot.
    triggered = false;
}
