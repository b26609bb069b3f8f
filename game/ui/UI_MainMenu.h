#pragma once
// The main menu overlay (logo, "tap to play", upgrades): shown when the level opens, faded out by
// HideMenu. It stays interactable while it fades and stops taking taps only once the fade is over;
// a second HideMenu replays the whole hide from its beginning. BounceTapToPlayButton starts the
// prompt's endless bounce (the level's interface wires it).
// Assumes: a Canvas and a GroupOpacity on the same object.

#include "platform/core/engine.h"
#include "platform/animation/tween.h"
#include "platform/ui/ui.h"

class UI_MainMenu : public phx::Component {
public:
    phx::ObjectRef logo;
    phx::ObjectRef tapToPlay;
    phx::ObjectRef upgrades;

    static constexpr float kHideSeconds = 0.4f;
    static constexpr float kBounceScale = 1.1f;
    static constexpr float kBounceSeconds = 0.6f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void HideMenu();
    void BounceTapToPlayButton();

    const phx::Sequence& hideSequence() const { return hideSequence_; }

private:
    phx::Ref<phx::GroupOpacity> canvasGroup;
    phx::Ref<phx::Canvas> canvas;
    phx::Sequence hideSequence_;
};
