#include "game/ui/UI_CompletedPanel.h"

#include "platform/content/registry.h"

#include <string>

void UI_CompletedPanel::Initialize(std::function<void()> newCallback, std::int32_t coins) {
    callback = std::move(newCallback);
    if (coins >= 0 && coinsText) coinsText->SetText(std::to_string(coins));
}

void UI_CompletedPanel::OnButtonPressed() {
    if (callback) {
        auto run = callback;  // the callback may replace the panel's own (a new level load)
        run();
    }
}

PHX_REGISTER_COMPONENT(UI_CompletedPanel, [](auto& t) {
    t.Field("coinsText", &UI_CompletedPanel::coinsText);
    t.Operation("OnButtonPressed", &UI_CompletedPanel::OnButtonPressed);
});
