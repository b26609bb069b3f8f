/*
 * Runs the tutorial overlay and reports its end through TutorialCompleted. ShowTutorial sets one
 * of two flags: isActive when it fades the overlay in, or skipPending_ when the save marks the
 * tutorial as done. Update acts on them, raising the event for a skip or calling Dismiss on a
 * press.
 */
#include "game/ui/UI_Tutorial.h"

#include "game/flow/GameAction.h"
#include "game/progress/UserPreferences.h"
#include "game/util/Extensions.h"
#include "platform/input/input.h"
#include "platform/content/registry.h"
#include "platform/animation/tween.h"

PHX_REGISTER_COMPONENT(UI_Tutorial, [](auto& t) {
    t.Field("OnStartEvent", &UI_Tutorial::OnStartEvent);
    t.Operation("ShowTutorial", &UI_Tutorial::ShowTutorial);
});

void UI_Tutorial::OnCreate() {
    canvasGroup = EngineExtensions::GetOrAddComponent<phx::GroupOpacity>(gameObject());
    canvas = GetComponent<phx::Canvas>();
    canvasGroup->alpha = 0.0f;
    if (phx::Canvas* c = canvas.get()) c->SetEnabled(false);
}

void UI_Tutorial::OnEnable() { GameAction::UIActions::ShowTutorial.Subscribe(this, &UI_Tutorial::ShowTutorial); }

void UI_Tutorial::OnDisable() { GameAction::UIActions::ShowTutorial.Unsubscribe(this, &UI_Tutorial::ShowTutorial); }

void UI_Tutorial::Start() { OnStartEvent.Invoke(); }

void UI_Tutorial::ShowTutorial() {
    if (isActive) return;
    if (const UserPreferences* prefs = UserPreferences::instance(); prefs && prefs->playerData.tutorialCompleted) {
        // Left to Update, so TutorialCompleted is not raised from inside the ShowTutorial call.
        skipPending_ = true;
        return;
    }
    phx::GroupOpacity* group = canvasGroup.get();
    if (!group) return;
    // A fade-out still running would pull the opacity down again and switch the canvas off at its
    // end.
    phx::Tweens::Kill(*group);
    isActive = true;
    if (phx::Canvas* c = canvas.get()) c->SetEnabled(true);
    phx::Tweens::Fade(*group, 1.0f, kFadeSeconds);
}

void UI_Tutorial::Update() {
    if (skipPending_) {
        // Cleared before the event goes out, so one skip raises it once.
        skipPending_ = false;
        GameAction::UIActions::TutorialCompleted.Raise();
        return;
    }
    if (isActive && phx::Input::GetPointerDown()) Dismiss();
}

// Does not test isActive, so a direct call raises TutorialCompleted even when the overlay is not
// shown or has no group.
void UI_Tutorial::Dismiss() {
    if (phx::GroupOpacity* group = canvasGroup.get()) {
        phx::Tweens::Kill(*group);
        phx::Tweens::Fade(*group, 0.0f, kFadeSeconds)
            .SetLink(gameObject())
            .OnComplete([self = phx::Ref<UI_Tutorial>(this)] {
                // The canvas stays on for the 0.4 s fade, since switching it off at once would cut
                // the fade short.
                if (self && self->canvas) self->canvas->SetEnabled(false);
            });
    }
    // Cleared before the event, so a listener that calls ShowTutorial is not turned away by its
    // guard.
    isActive = false;
    GameAction::UIActions::TutorialCompleted.Raise();
}
