/*
 * Connects three panels to game events: each subscribes its refresh method in OnEnable and removes
 * the same object and method pair in OnDisable. The event's value goes straight into a text or
 * image, and no panel keeps a copy of its own. Enabling reads nothing back, so a panel shows its
 * previous content until the next event arrives.
 */
#include "game/ui/HudPanels.h"

#include "game/flow/GameAction.h"
#include "game/progress/Currency.h"
#include "platform/content/registry.h"

#include <string>

PHX_REGISTER_COMPONENT(UI_LevelPanel, [](auto& t) {
    t.Field("levelText", &UI_LevelPanel::levelText);
    t.Operation("UpdateUI", &UI_LevelPanel::UpdateUI);
});
PHX_REGISTER_COMPONENT(UI_ProgressPanel, [](auto& t) {
    t.Field("progressImage", &UI_ProgressPanel::progressImage);
    t.Operation("UpdateProgress", &UI_ProgressPanel::UpdateProgress);
});
PHX_REGISTER_COMPONENT(UI_CoinsCounter, [](auto& t) { t.Field("amountText", &UI_CoinsCounter::amountText); });

void UI_LevelPanel::OnEnable() { GameAction::UIActions::SetLevel.Subscribe(this, &UI_LevelPanel::UpdateUI); }
void UI_LevelPanel::OnDisable() { GameAction::UIActions::SetLevel.Unsubscribe(this, &UI_LevelPanel::UpdateUI); }
void UI_LevelPanel::UpdateUI(int level) {
    // The number is shown as it was raised, with no offset added here. An unset or vanished text
    // is skipped, so a layout may leave it out.
    if (phx::Text* t = levelText.get()) t->SetText(std::to_string(level));
}

void UI_ProgressPanel::OnEnable() {
    GameAction::UIActions::OnProgressChanged.Subscribe(this, &UI_ProgressPanel::UpdateProgress);
}
void UI_ProgressPanel::OnDisable() {
    GameAction::UIActions::OnProgressChanged.Unsubscribe(this, &UI_ProgressPanel::UpdateProgress);
}
void UI_ProgressPanel::UpdateProgress(float progress) {
    if (phx::Image* i = progressImage.get()) i->SetFillAmount(progress);  // clamps, NaN gives 0
}

void UI_CoinsCounter::OnEnable() { Currency::OnMoneyChanged.Subscribe(this, &UI_CoinsCounter::RefreshUI); }
void UI_CoinsCounter::OnDisable() { Currency::OnMoneyChanged.Unsubscribe(this, &UI_CoinsCounter::RefreshUI); }
// The event reports changes only, so the balance that exists at the start has to be read once
// here.
void UI_CoinsCounter::Start() { RefreshUI(Currency::Money()); }
void UI_CoinsCounter::RefreshUI(std::int32_t amount) {
    if (phx::Text* t = amountText.get()) t->SetText(std::to_string(amount));
}
