#pragma once
// Shows a soldier's animation on its figure: every late frame it reads the animation controller's
// current state and time and writes the figure's pose (run bob and arm swing, the shield arm up while
// blocking, a swing per weapon), so the renderer draws it without knowing the game's states.
// Assumes: an Animator on the object or below it and a MeshRenderer on the same object; without
// either it does nothing.

#include "platform/core/engine.h"

namespace phx {
class Animator;
class MeshRenderer;
}  // namespace phx

class CharacterLook : public phx::Component {
public:
    void OnCreate() override;
    void LateUpdate() override;

    // The pose of a state at a normalised time: (bob, right-arm swing, left-arm raise, lean).
    static phx::Vec4 PoseFor(int stateHash, float normalizedTime);

private:
    phx::Ref<phx::Animator> animator_;
    phx::Ref<phx::MeshRenderer> renderer_;
};
