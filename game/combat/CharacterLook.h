#pragma once
// Shows a soldier's animation on its figure: every late frame it reads the animation controller's
// current state and time, from which the figure's pose follows (run bob and arm swing, the shield arm
// up while blocking, a swing per weapon), so the renderer draws it without knowing the game's states.
// The pose itself is worked out when the figure is drawn (it is the figure's pose source); switched
// off or gone, it leaves the figure the pose of its last late frame.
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
    // What every late frame reads and writes, in the cache line after the component's own.
    double flashUntil_ = -1.0;
    // The state and normalised time the last late frame read; while `posing_` the figure's source.
    int state_ = 0;
    float time_ = 0.0f;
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
    // PoseFor the state and time of the last late frame.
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
