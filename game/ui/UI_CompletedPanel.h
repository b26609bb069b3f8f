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
    std::function<void()> callback;

    // Stores the callback; coins >= 0 go into coinsText as a plain decimal, a negative number leaves
    // the authored text.
    void Initialize(std::function<void()> newCallback, std::int32_t coins);
    // Wired to the panel's button; each press runs the callback once, when one is set.
    void OnButtonPressed();

    void OnEnable() override { OnShown.Raise(); }
};
