/*
 * Keeps a running count of Blue characters from spawn and kill events and writes it into a text.
 * Both handlers go through SetAmount, so the number and the text change together. Visibility is
 * separate from counting: the opacity is zero from creation until ShowPanel raises it, normally on
 * TutorialCompleted.
 */
#include "game/ui/UI_SolidersCount.h"

#include "game/combat/Character.h"
#include "game/flow/GameAction.h"
#include "platform/content/registry.h"
#include "platform/animation/tween.h"

#include <string>

PHX_REGISTER_COMPONENT(UI_SolidersCount, [](auto& t) {
    t.Field("amountText", &UI_SolidersCount::amountText);
    t.Operation("ShowPanel", &UI_SolidersCount::ShowPanel);
});

void UI_SolidersCount::SetAmount(std::int32_t value) {
    // Stored before the text is looked up, so Amount() is right even when no text is wired.
    amount = value;
    if (phx::Text* t = amountText.get()) t->SetText(std::to_string(value));
}

void UI_SolidersCount::OnCreate() {
    canvasGroup = GetComponent<phx::GroupOpacity>();
    // Hides by opacity alone; the component stays enabled and goes on receiving events.
    if (phx::GroupOpacity* g = canvasGroup.get()) g->alpha = 0.0f;
}

void UI_SolidersCount::OnEnable() {
    GameAction::OnCharacterSpawned.Subscribe(this, &UI_SolidersCount::OnCharacterSpawned);
    GameAction::OnCharacterKilled.Subscribe(this, &UI_SolidersCount::OnCharacterKilled);
    GameAction::UIActions::TutorialCompleted.Subscribe(this, &UI_SolidersCount::ShowPanel);
}

// Must mirror OnEnable line for line: a subscription left behind would be added again at the next
// enable and count characters twice.
void UI_SolidersCount::OnDisable() {
    GameAction::OnCharacterSpawned.Unsubscribe(this, &UI_SolidersCount::OnCharacterSpawned);
    GameAction::OnCharacterKilled.Unsubscribe(this, &UI_SolidersCount::OnCharacterKilled);
    GameAction::UIActions::TutorialCompleted.Unsubscribe(this, &UI_SolidersCount::ShowPanel);
}

void UI_SolidersCount::ShowPanel() {
    if (phx::GroupOpacity* g = canvasGroup.get()) phx::Tweens::Fade(*g, 1.0f, kFadeSeconds);
}

void UI_SolidersCount::OnCharacterSpawned(Character& character) {
    if (character.GetTeam() == Team::Blue) SetAmount(amount + 1);
}

void UI_SolidersCount::OnCharacterKilled(Character& character) {
    if (character.GetTeam() == Team::Blue) SetAmount(amount - 1);
}
