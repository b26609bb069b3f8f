/*
 * Hides the play overlay on creation and fades it in when ShowGameMenu is raised. OnCreate looks
 * up the canvas and the opacity group once, and ShowMenu works on those stored references.
 */
#include "game/ui/UI_GameMenu.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"
#include "platform/animation/tween.h"

PHX_REGISTER_COMPONENT(UI_GameMenu, [](auto& t) { t.Operation("ShowMenu", &UI_GameMenu::ShowMenu); });

void UI_GameMenu::OnCreate() {
    canvasGroup = GetComponent<phx::GroupOpacity>();
    canvas = GetComponent<phx::Canvas>();
    if (phx::Canvas* c = canvas.get()) c->SetEnabled(false);
    // Starts from zero so that the first ShowMenu has something to fade from.
    if (phx::GroupOpacity* g = canvasGroup.get()) g->alpha = 0.0f;
}

void UI_GameMenu::OnEnable() { GameAction::UIActions::ShowGameMenu.Subscribe(this, &UI_GameMenu::ShowMenu); }

void UI_GameMenu::OnDisable() { GameAction::UIActions::ShowGameMenu.Unsubscribe(this, &UI_GameMenu::ShowMenu); }

void UI_GameMenu::ShowMenu() {
    // The canvas goes on before the fade, which would otherwise run unseen.
    if (phx::Canvas* c = canvas.get()) c->SetEnabled(true);
    if (phx::GroupOpacity* g = canvasGroup.get()) phx::Tweens::Fade(*g, 1.0f, kFadeSeconds);
}
