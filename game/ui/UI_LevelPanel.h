#pragma once
// The in-level overlay's level number: shows the last SetLevel it heard while active, as a plain
// decimal.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class UI_LevelPanel : public phx::Component {
public:
    phx::Ref<phx::Text> levelText;

    void OnEnable() override;
    void OnDisable() override;
    void UpdateUI(int level);
};
