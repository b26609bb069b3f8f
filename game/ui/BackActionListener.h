#pragma once
// A receiver of the back manager whose back press invokes its wired onBackAction; it registers on
// activation and unregisters on deactivation, and leaves a manager that is already gone alone.

#include "game/ui/IBackAction.h"
#include "platform/core/engine.h"
#include "platform/content/wired.h"

class BackActionListener : public phx::Component, public IBackAction {
public:
    phx::WiredEvent<> onBackAction;

    void OnEnable() override;
    void OnDisable() override;
    void OnBackAction() override { onBackAction.Invoke(); }
};
