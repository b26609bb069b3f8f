/*
 * Turns the animator's current state and time into a four-number pose for the figure, and swaps
 * the figure's material for a moment after a hit. The first late update that finds both a renderer
 * and an animator makes this component the renderer's pose source, and from then on the pose is
 * pulled through CurrentPose. LetGo, reached from OnDisable and OnDestroy, ends that link. The
 * flash runs beside it: Flash sets an end time, LateUpdate restores the material once it has
 * passed, and a negative flashUntil_ means no flash is running.
 */
#include "game/combat/CharacterLook.h"

#include "platform/animation/animation.h"
#include "platform/content/registry.h"
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

PHX_REGISTER_COMPONENT(CharacterLook, [](auto& t) {
    t.Field("hitFlashSeconds", &CharacterLook::hitFlashSeconds);
    t.Field("hitFlashMaterial", &CharacterLook::hitFlashMaterial);
    t.Operation("Flash", &CharacterLook::Flash);
});

namespace {
struct StateIds {
    int run = phx::Animator::StringToHash("Run");
    int blocking = phx::Animator::StringToHash("Blocking");
    int bow = phx::Animator::StringToHash("BowAttack");
    int hammer = phx::Animator::StringToHash("HammerAttack");
    int spear = phx::Animator::StringToHash("SpearAttack");
    int fist = phx::Animator::StringToHash("FistAttack");
};
const StateIds& Ids() {
    static const StateIds ids;
    return ids;
}
}  // namespace

void CharacterLook::OnCreate() {
    animator_ = gameObject().GetComponentInChildren<phx::Animator>(true);
    renderer_ = GetComponent<phx::MeshRenderer>();
}

phx::Vec4 CharacterLook::PoseFor(int state, float t) {
    const StateIds& id = Ids();
    constexpr float tau = 2.0f * std::numbers::pi_v<float>;
    // Keeps only the fraction of the time, so a looping state repeats: for Run at t = 2.25 the
    // phase is 0.25, s is 1 and the pose is {0.08, 0.55, 0.05, 0.2}.
    const float phase = t - std::floor(t);
    if (state == id.run) {
        // The arms swing against each other, the body lands twice a stride.
        const float s = std::sin(tau * phase);
        return {0.08f * std::fabs(s), 0.3f + 0.25f * s, 0.3f - 0.25f * s, 0.2f};
    }
    if (state == id.blocking) return {0.0f, 0.1f, 1.0f, 0.1f};
    // A swing rises and falls once over the clip; each weapon reaches its own height.
    const float swing = std::sin(std::numbers::pi_v<float> * std::clamp(t, 0.0f, 1.0f));
    // The swing is clamped, not wrapped: at t = 0.5 the hammer gives {0, 1.4, 0.2, 0.35}, and past
    // t = 1 it stays at about 0 instead of striking again.
    if (state == id.hammer) return {0.0f, 1.4f * swing, 0.2f, 0.35f * swing};
    if (state == id.spear) return {0.0f, 0.8f * swing, 0.2f, 0.5f * swing};
    if (state == id.bow) return {0.0f, 0.8f, 0.8f * swing + 0.2f, 0.0f};
    if (state == id.fist) return {0.0f, 0.9f * swing, 0.3f, 0.3f * swing};
    return {0.01f * std::sin(tau * phase), 0.05f, 0.05f, 0.0f};  // idle: breathing
}

void CharacterLook::Flash() {
    phx::MeshRenderer* r = renderer_.get();
    if (!r || !(hitFlashSeconds > 0.0f)) return;
    static const phx::MaterialAsset kWhite = [] {
        phx::Material m;
        m.name = "Hit Flash";
        m.color = {1.0f, 1.0f, 1.0f, 1.0f};
        m.emission = {1.0f, 0.95f, 0.85f, 0.7f};
        return phx::Materials::Register(std::move(m));
    }();
    // Only the first hit saves the material. A second hit during a flash would otherwise save the
    // flash material as the figure's own; it just moves the end time on.
    if (!flashing()) own_ = r->sharedMaterial;
    r->sharedMaterial = hitFlashMaterial ? hitFlashMaterial : kWhite;
    flashUntil_ = engine().clock().time + hitFlashSeconds;
}

void CharacterLook::LateUpdate() {
    phx::MeshRenderer* r = renderer_.get();
    // Stands before the animator check below, so a figure without an animator still gets its
    // material back.
    if (r && flashing() && engine().clock().time >= flashUntil_) {
        r->sharedMaterial = own_;
        own_ = nullptr;
        flashUntil_ = -1.0;
    }
    if (!r || !animator_) return;
    // LetGo clears this flag, so a look that is switched on again becomes the source anew at its
    // next late update.
    if (!posing_) {
        r->poseSource = this;
        posing_ = true;
    }
}

phx::Vec4 CharacterLook::CurrentPose() const {
    // Read when drawn, not every late frame: headless, nothing asks, and the step never reads the
    // animator for it.
    if (const phx::Animator* a = animator_.get()) {
        const phx::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        state_ = info.shortNameHash;
        time_ = info.normalizedTime;
    }
    return PoseFor(state_, time_);
}

void CharacterLook::LetGo() {
    if (!posing_) return;
    posing_ = false;
    // A renderer that has been given another pose source in the meantime is left alone.
    if (phx::MeshRenderer* r = renderer_.get(); r && r->poseSource == this) {
        r->pose = CurrentPose();
        r->poseSource = nullptr;
    }
}

void CharacterLook::OnDisable() { LetGo(); }

void CharacterLook::OnDestroy() { LetGo(); }
