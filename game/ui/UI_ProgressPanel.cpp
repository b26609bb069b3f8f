/*
 * Passes progress values heard while enabled to an image's fill amount; the subscription lasts
 * from OnEnable to OnDisable, and UpdateProgress is also registered as an operation that content
 * can call directly.
 */
#include "game/ui/UI_ProgressPanel.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(UI_ProgressPanel, [](auto& t) {
    t.Field("progressImage", &UI_ProgressPanel::progressImage);
    t.Operation("UpdateProgress", &UI_ProgressPanel::UpdateProgress);
});

void UI_ProgressPanel::OnEnable() {
    GameAction::UIActions::OnProgressChanged.Subscribe(this, &UI_ProgressPanel::UpdateProgress);
}
void UI_ProgressPanel::OnDisable() {
    GameAction::UIActions::OnProgressChanged.Unsubscribe(this, &UI_ProgressPanel::UpdateProgress);
}
void UI_ProgressPanel::UpdateProgress(float progress) {
    if (phx::Image* i = progressImage.get()) i->SetFillAmount(progress);  // clamps, NaN gives 0
}
