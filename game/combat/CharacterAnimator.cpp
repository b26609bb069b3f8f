/*
 * Resolves the model's animator and the parameter ids once at creation, then turns each call into
 * a single parameter write. Before creation, or when no animator is found or it has since gone,
 * the setters do nothing.
 */
#include "game/combat/CharacterAnimator.h"

#include "platform/animation/animation.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(CharacterAnimator, [](auto& t) {
    t.Operation("SetSpeed", &CharacterAnimator::SetSpeed);
    t.Operation("SetBlocking", &CharacterAnimator::SetBlocking);
    t.Operation("SetWeapon", &CharacterAnimator::SetWeapon);
    t.Operation("Attack", &CharacterAnimator::Attack);
});

int CharacterAnimator::SpeedId() {
    // Hashed on the first call and shared by all soldiers. Being static, it also lets Character
    // write the parameter directly, without going through an instance.
    static const int id = phx::Animator::StringToHash("Speed");
    return id;
}

int CharacterAnimator::BlockingId() {
    static const int id = phx::Animator::StringToHash("Blocking");
    return id;
}

void CharacterAnimator::OnCreate() {
    // Character repeats this exact lookup for its own handle, so a change here must be made there
    // too, or the two would drive different animators.
    animator_ = gameObject().GetComponentInChildren<phx::Animator>(true);
    speedId = SpeedId();
    blockingId = BlockingId();
    weaponId = phx::Animator::StringToHash("Weapon");
    attackId = phx::Animator::StringToHash("Attack");
}

phx::Animator* CharacterAnimator::animator() const { return animator_.get(); }

void CharacterAnimator::SetSpeed(float speed) {
    if (auto* a = animator_.get()) a->SetFloat(speedId, speed);
}
void CharacterAnimator::SetBlocking(bool blocking) {
    if (auto* a = animator_.get()) a->SetBool(blockingId, blocking);
}
void CharacterAnimator::SetWeapon(int weaponIndex) {
    if (auto* a = animator_.get()) a->SetInteger(weaponId, weaponIndex);
}
void CharacterAnimator::Attack() {
    // Attack is a trigger, not a flag, so there is no matching call to switch it off.
    if (auto* a = animator_.get()) a->SetTrigger(attackId);
}
