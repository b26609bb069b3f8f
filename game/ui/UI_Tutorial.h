#pragma once
// The tutorial overlay: ShowTutorial fades it in (once while it is shown); the first press of the
// pointer after that, anywhere on the screen and also during the fade-in, fades it out from where
// its opacity is and raises TutorialCompleted at once. Its wired OnStartEvent runs before its first
// frame. A press before ShowTutorial does nothing. Once the save says the tutorial was completed (a
// level won), ShowTutorial shows nothing and the overlay raises TutorialCompleted in its next frame
// by itself; a press then does no harm.
// Assumes: a Canvas on the same object; a GroupOpacity is added when there is none.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/content/wired.h"

class UI_Tutorial : public phx::Component {
public:
    bool isActive = false;
    phx::WiredEvent<> OnStartEvent;

    static constexpr float kFadeSeconds = 0.4f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void ShowTutorial();
    // What the dismissing press does (drivers that start a level without a finger use it too).
    void Dismiss();

private:
    phx::Ref<phx::GroupOpacity> canvasGroup;
    phx::Ref<phx::Canvas> canvas;
    bool skipPending_ = false;  // completed before: TutorialCompleted goes out next frame
};
