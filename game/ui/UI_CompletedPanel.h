#pragma once
// The result panel (level completed or failed): shows the coins won and runs the controller's
// callback when its button is pressed. OnShown is raised each time a panel becomes active (made from
// its template, or switched on again), so that whoever waits for the result (a headless run, the
// bot) need not search the scene every frame.

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <functional>

class UI_CompletedPanel : public phx::Component {
public:
    static inline phx::Event<> OnShown{"UI_CompletedPanel::OnShown"};

    phx::Ref<phx::Text> coinsText;  // the failed panel's template needs none
    phx::Ref<phx::Text> prizeText;  // how the prize is made up: "200 + 36 x 5"; may be absent
    phx::Ref<phx::Image> progressImage;  // the failed panel: how far the crowd got; may be absent
    phx::Ref<phx::Text> progressText;  // the same as a share of the track: "52%"; may be absent
    float countUpSeconds = 1.2f;  // the coins count up from 0 to the prize over this long
    std::function<void()> callback;

    // Stores the callback; coins >= 0 go into coinsText as a plain decimal, a negative number leaves
    // the authored text.
    void Initialize(std::function<void()> newCallback, std::int32_t coins);
    // Wired to the panel's button; each press runs the callback once, when one is set.
    void OnButtonPressed();
    // The prize as it is made up: the level's prize plus so many coins for each soldier that reached
    // the castle; the coins text counts up to the whole.
    void ShowPrize(std::int32_t levelPrize, std::int32_t soldiers, std::int32_t perSoldier);
    // How far along the track the crowd got, 0..1.
    void ShowProgress(float progress);
    std::int32_t ShownCoins() const { return shown_; }

    void Update() override;

    void OnEnable() override { OnShown.Raise(); }

private:
    std::int32_t total_ = -1;  // counting up to this; -1: not counting
    std::int32_t shown_ = -1;
    float elapsed_ = 0.0f;
};
