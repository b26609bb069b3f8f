// The hide is one sequence built on creation and kept after it completes (auto-kill off), so a
// later HideMenu restarts it instead of building another: fade to 0, then the canvas off, then
// the group no longer interactable.

#include "game/ui/UI_MainMenu.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(UI_MainMenu, [](auto& t) {
    t.Field("logo", &UI_MainMenu::logo);
    t.Field("tapToPlay", &UI_MainMenu::tapToPlay);
    t.Field("upgrades", &UI_MainMenu::upgrades);
    t.Operation("HideMenu", &UI_MainMenu::HideMenu);
    t.Operation("BounceTapToPlayButton", &UI_MainMenu::BounceTapToPlayButton);
});

void UI_MainMenu::OnCreate() {
    canvasGroup = GetComponent<phx::GroupOpacity>();
    canvas = GetComponent<phx::Canvas>();
    // Puts the prompt and its neighbours back to full size before the menu shows; references left
    // unset are skipped.
    for (const phx::ObjectRef& element : {logo, tapToPlay, upgrades})
        if (element) element->SetLocalScale(phx::Vec3(1.0f));
    if (phx::Canvas* c = canvas.get()) c->SetEnabled(true);
    phx::GroupOpacity* group = canvasGroup.get();
    // Without a group there is nothing to fade, so the hide sequence is not built.
    if (!group) return;
    group->alpha = 1.0f;
    // The chain ends in Pause, so building it does not start the hide; Restart in HideMenu does.
    hideSequence_ = phx::Tweens::NewSequence();
    hideSequence_.Append(phx::Tweens::Fade(*group, 0.0f, kHideSeconds))
        .AppendCallback([self = phx::Ref<UI_MainMenu>(this)] {
            // The callbacks run after the fade, long after OnCreate has returned, so they hold a
            // Ref and test it instead of keeping a bare `this`.
            if (self && self->canvas) self->canvas->SetEnabled(false);
        })
        .AppendCallback([self = phx::Ref<UI_MainMenu>(this)] {
            if (self && self->canvasGroup) self->canvasGroup->interactable = false;
        })
        .SetAutoKill(false)
        .SetLink(gameObject())
        .Pause();
}

void UI_MainMenu::OnEnable() { GameAction::UIActions::HideMenu.Subscribe(this, &UI_MainMenu::HideMenu); }

void UI_MainMenu::OnDisable() { GameAction::UIActions::HideMenu.Unsubscribe(this, &UI_MainMenu::HideMenu); }

// With auto-kill off a finished sequence is kept, so it has to be ended here.
void UI_MainMenu::OnDestroy() { hideSequence_.Kill(); }

void UI_MainMenu::HideMenu() { hideSequence_.Restart(); }

void UI_MainMenu::BounceTapToPlayButton() {
    phx::GameObject* prompt = tapToPlay.get();
    if (!prompt) return;
    // Ends the bounce of an earlier call first; otherwise two endless loops would drive the same
    // scale.
    phx::Tweens::Kill(*prompt);
    // One leg to 1.1 takes 0.6 s and Yoyo plays it backwards, so a full bounce lasts 1.2 s; -1
    // repeats it without end.
    phx::Tweens::Scale(*prompt, kBounceScale, kBounceSeconds)
        .SetEase(phx::Ease::InOutQuad)
        .SetLoops(-1, phx::LoopType::Yoyo);
}
