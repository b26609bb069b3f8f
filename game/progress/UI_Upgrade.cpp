#include "game/progress/UI_Upgrade.h"

#include "game/flow/GameAction.h"
#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

void UI_Upgrade::OnEnable() { GameAction::OnUpgradeLeveledUp.Subscribe(this, &UI_Upgrade::OnUpgradeLeveledUp); }

void UI_Upgrade::OnDisable() { GameAction::OnUpgradeLeveledUp.Unsubscribe(this, &UI_Upgrade::OnUpgradeLeveledUp); }

std::int32_t UI_Upgrade::ToInt32(float value) {
    // Saturates: a value past either end of int32 (a long-upgraded level) is the nearest end, never
    // the other one, so a huge price stays out of reach instead of becoming free. NaN is 0.
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();  // 2^31 is exact in float
    if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t UI_Upgrade::UpgradeLevel() const {
    UserPreferences* prefs = UserPreferences::instance();
    if (!prefs || !upgrade) return 0;
    return prefs->playerData.upgradable.GetLevel(upgrade->id);
}

std::int32_t UI_Upgrade::UpgradePrice() const {
    if (!upgrade) return 0;
    // A level from a damaged save may be negative: no price pays the player.
    return std::max(0, ToInt32(upgrade->price.Calculate(UpgradeLevel())));
}

void UI_Upgrade::InitializeView(const std::shared_ptr<const ::Upgrade>& shown) {
    if (!shown) return;
    if (upgradeNameText) upgradeNameText->SetText(shown->title);
    if (upgradeIcon) upgradeIcon->sprite = shown->icon.GetState(true);
    if (upgradeButton) {
        // Changes a copy of the button's sprite set and puts it back, so the sprites of its other
        // states are kept.
        phx::SpriteState state = upgradeButton->spriteState();
        state.disabledSprite = shown->icon.GetState(false);
        upgradeButton->SetSpriteState(state);
    }
    // Works from the upgrade member, not from the argument, so the level and price shown are those
    // of the member.
    UpdateUpgradeData();
}

void UI_Upgrade::UpdateUpgradeData() {
    if (!upgrade) return;
    const std::int32_t money = Currency::Money();
    const std::int32_t price = UpgradePrice();
    const std::int32_t level = UpgradeLevel();
    if (upgradeLevelText)
        upgradeLevelText->SetText(std::to_string(static_cast<std::int64_t>(level) + 1));  // level 0 shows "1"
    if (priceText) priceText->SetText(std::to_string(price));
    if (effectText) effectText->SetText(upgrade->EffectText(level));
    if (upgradeButton) upgradeButton->interactable = money >= price;
}

void UI_Upgrade::Upgrade() {
    if (!upgrade) return;
    // The price must be taken before the level rises, because it is computed from the stored
    // level: with base 100 and increment 50, going on from level 2 costs 200, but after the raise
    // it would come out as 250.
    if (!Currency::Buy(UpgradePrice())) return;
    UserPreferences* prefs = UserPreferences::instance();
    if (!prefs) return;
    prefs->playerData.upgradable.Upgrade(upgrade->id);
    prefs->Save();  // a failed write ends the purchase here: the level is not announced
    GameAction::OnUpgradeLeveledUp.Raise(upgrade->id);
}

// The id is ignored because a purchase of another upgrade also lowers the balance, which can make
// this one unaffordable.
void UI_Upgrade::OnUpgradeLeveledUp(std::string) { UpdateUpgradeData(); }

PHX_REGISTER_COMPONENT(UI_Upgrade, [](auto& t) {
    t.Field("upgradeNameText", &UI_Upgrade::upgradeNameText);
    t.Field("upgradeLevelText", &UI_Upgrade::upgradeLevelText);
    t.Field("priceText", &UI_Upgrade::priceText);
    t.Field("effectText", &UI_Upgrade::effectText);
    t.Field("upgradeIcon", &UI_Upgrade::upgradeIcon);
    t.Field("upgradeButton", &UI_Upgrade::upgradeButton);
    t.Operation("Upgrade", &UI_Upgrade::Upgrade);
});
