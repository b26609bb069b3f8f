#pragma once
// Three small panels of the in-level overlay that show the last value they heard: the level number
// (SetLevel), the progress bar (OnProgressChanged, clamped to 0..1) and the coin balance (the
// balance before the first frame, then every OnMoneyChanged). Each listens while it is active.
// Numbers are plain decimals.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <cstdint>

class UI_LevelPanel : public phx::Component {
public:
    phx::Ref<phx::Text> levelText;

    void OnEnable() override;
    void OnDisable() override;
    void UpdateUI(int level);
};

class UI_ProgressPanel : public phx::Component {
public:
    phx::Ref<phx::Image> progressImage;

    void OnEnable() override;
    void OnDisable() override;
    void UpdateProgress(float progress);
};

class UI_CoinsCounter : public phx::Component {
public:
    phx::Ref<phx::Text> amountText;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void RefreshUI(std::int32_t amount);
};
