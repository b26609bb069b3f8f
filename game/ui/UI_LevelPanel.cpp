/*
 * Writes the level number into a text while the component is enabled: SetLevel reaches UpdateUI
 * through a subscription made in OnEnable and dropped in OnDisable, and content can call UpdateUI
 * as an operation too.
 */
#include "game/ui/UI_LevelPanel.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

#include <string>

PHX_REGISTER_COMPONENT(UI_LevelPanel, [](auto& t) {
    t.Field("levelText", &UI_LevelPanel::levelText);
    t.Operation("UpdateUI", &UI_LevelPanel::UpdateUI);
});

void UI_LevelPanel::OnEnable() { GameAction::UIActions::SetLevel.Subscribe(this, &UI_LevelPanel::UpdateUI); }
void UI_LevelPanel::OnDisable() { GameAction::UIActions::SetLevel.Unsubscribe(this, &UI_LevelPanel::UpdateUI); }
void UI_LevelPanel::UpdateUI(int level) {
    if (phx::Text* t = levelText.get()) t->SetText(std::to_string(level));
}
