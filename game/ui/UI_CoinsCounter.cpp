/*
 * Shows the coin balance by reading it once in Start and then following OnMoneyChanged between
 * OnEnable and OnDisable, with RefreshUI writing the text in both cases.
 */
#include "game/ui/UI_CoinsCounter.h"

#include "game/progress/Currency.h"
#include "platform/content/registry.h"

#include <string>

PHX_REGISTER_COMPONENT(UI_CoinsCounter, [](auto& t) { t.Field("amountText", &UI_CoinsCounter::amountText); });

void UI_CoinsCounter::OnEnable() { Currency::OnMoneyChanged.Subscribe(this, &UI_CoinsCounter::RefreshUI); }
void UI_CoinsCounter::OnDisable() { Currency::OnMoneyChanged.Unsubscribe(this, &UI_CoinsCounter::RefreshUI); }
void UI_CoinsCounter::Start() { RefreshUI(Currency::Money()); }
void UI_CoinsCounter::RefreshUI(std::int32_t amount) {
    if (phx::Text* t = amountText.get()) t->SetText(std::to_string(amount));
}
