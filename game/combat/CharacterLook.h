#pragma once
// Shows a soldier's animation on its figure: every late frame it reads the animation controller's
// current state and time and writes the figure's pose (run bob and arm swing, the shield arm up while
// blocking, a swing per weapon), so the renderer draws it without knowing the game's states.
// Flash shows a hit: the figure takes hitFlashMaterial (a white glow by default) for
// hitFlashSeconds, then its own material again.
// Assumes: an Animator on the object or below it and a MeshRenderer on the same object; without
// either it does nothing.

#include "platform/content/material.h"
#include "platform/core/engine.h"

#include <cstdint>

namespace phx {
class Animator;
class MeshRenderer;
}  // namespace phx

class CharacterLook : public phx::Component {
public:
    float hitFlashSeconds = 0.12f;
    phx::MaterialAsset hitFlashMaterial;  // none: the game's white flash

    void OnCreate() override;
    void LateUpdate() override;
    void Flash();
    bool flashing() const { return flashUntil_ >= 0.0; }

    // The pose of a state at a normalised time: (bob, right-arm swing, left-arm raise, lean).
    static phx::Vec4 PoseFor(int stateHash, float normalizedTime);

private:
    phx::Ref<phx::Animator> animator_;
    phx::Ref<phx::MeshRenderer> renderer_;
    phx::MaterialAsset own_;  // the figure's material while it flashes
    double flashUntil_ = -1.0;
    // The state and time (its bits) the figure's pose was last worked out for: the pose is only
    // worked out again when they change. Nothing else writes the pose.
    int posedState_ = 0;
    std::uint32_t posedTime_ = 0;
    bool posed_ = false;
};
