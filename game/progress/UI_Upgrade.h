#pragma once
// One upgrade button of the main menu: shows the upgrade's title, icon, next level and price, can be
// pressed when the balance covers the price, and buys the next level when pressed. After a purchase
// it announces the id (GameAction::OnUpgradeLeveledUp), upon which every active button refreshes.

#include "game/progress/Upgrade.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <memory>
#include <string>

class UI_Upgrade : public phx::Component {
public:
    std::shared_ptr<const ::Upgrade> upgrade;
    phx::Ref<phx::Text> upgradeNameText;
    phx::Ref<phx::Text> upgradeLevelText;
    phx::Ref<phx::Text> priceText;
    phx::Ref<phx::Text> effectText;  // what the next level gives ("+3 soldiers")
    phx::Ref<phx::Image> upgradeIcon;
    phx::Ref<phx::Button> upgradeButton;  // its click is wired to Upgrade()

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { InitializeView(upgrade); }

    // The stored level of upgrade->id (reading an unused id adds its entry).
    std::int32_t UpgradeLevel() const;
    // The price of the next level: price.Calculate(level), truncated toward zero; values outside
    // the 32-bit range (and NaN) give the smallest 32-bit integer, as the target platforms do.
    std::int32_t UpgradePrice() const;

    void InitializeView(const std::shared_ptr<const ::Upgrade>& shown);
    // The click: buys the next level when the balance covers it; otherwise changes nothing.
    void Upgrade();

    static std::int32_t ToInt32(float value);

private:
    void UpdateUpgradeData();
    void OnUpgradeLeveledUp(std::string id);
};
