#pragma once
// The in-level overlay's coin balance: the balance before the first frame, then every OnMoneyChanged
// it hears while active, as a plain decimal.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <cstdint>

class UI_CoinsCounter : public phx::Component {
public:
    phx::Ref<phx::Text> amountText;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void RefreshUI(std::int32_t amount);
};
