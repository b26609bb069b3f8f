#pragma once
// Shows a soldier's animation on its figure: from the animation controller's current state and time
// follows the figure's pose (run bob and arm swing, the shield arm up while blocking, a swing per
// weapon), so the renderer draws it without knowing the game's states. The pose is worked out when
// the figure is drawn (it is the figure's pose source, from its first late frame on); switched off or
// gone, it leaves the figure the pose it has at that moment.
// Flash shows a hit: the figure takes hitFlashMaterial (a white glow by default) for
// hitFlashSeconds, then its own material again.
// Assumes: an Animator on the object or below it and a MeshRenderer on the same object; without
// either it does nothing.

#include "platform/content/material.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace phx {
class Animator;
}  // namespace phx

class CharacterLook : public phx::Component, public phx::PoseSource {
    // What every late frame reads, in the cache line after the component's own.
    double flashUntil_ = -1.0;
    // The state and normalised time last read, kept for a figure whose animator is gone; while
    // `posing_` the figure's source.
    mutable int state_ = 0;
    mutable float time_ = 0.0f;
    bool posing_ = false;

public:
    float hitFlashSeconds = 0.12f;  // here, it fills the line's gap

private:
    phx::Ref<phx::Animator> animator_;
    phx::Ref<phx::MeshRenderer> renderer_;

public:
    phx::MaterialAsset hitFlashMaterial;  // none: the game's white flash

    void OnCreate() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    // PoseFor the animator's state and time now.
    phx::Vec4 CurrentPose() const override;
    void Flash();
    bool flashing() const { return flashUntil_ >= 0.0; }

    // The pose of a state at a normalised time: (bob, right-arm swing, left-arm raise, lean).
    static phx::Vec4 PoseFor(int stateHash, float normalizedTime);

private:
    // Leaves the figure its last pose, written, and no longer its source.
    void LetGo();

    phx::MaterialAsset own_;  // the figure's material while it flashes
};
