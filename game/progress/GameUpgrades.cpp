#include "game/progress/GameUpgrades.h"

#include "game/progress/UI_Upgrade.h"
#include "game/progress/UserPreferences.h"
#include "platform/registry.h"

PHX_REGISTER_ASSET(GameUpgrades, [](auto& t) { t.Field("upgrades", &GameUpgrades::upgrades); });

const Upgrade* GameUpgrades::Find(std::string_view id) const {
    for (const auto& u : upgrades)
        if (u && u->id == id) return u.get();
    return nullptr;
}

int GameUpgrades::SavedValue(std::string_view id) const {
    const Upgrade* u = Find(id);
    if (!u) return 0;
    std::int32_t level = 0;
    if (const UserPreferences* prefs = UserPreferences::instance())
        for (const auto& entry : prefs->playerData.upgradable.upgradables)
            if (entry.id == id) level = entry.level;
    return UI_Upgrade::ToInt32(u->upgrade.Calculate(level));
}

const GameUpgrades& GameUpgrades::Builtin() {
    static const GameUpgrades asset = [] {
        GameUpgrades a;
        auto startingSize = std::make_shared<Upgrade>();
        startingSize->id = kStartingSize;
        startingSize->title = "CROWD\nSIZE";
        // No pictures yet: the buttons show their own colours until content brings icons.
        startingSize->upgrade = IncrementableVariable{0.0f, 3.0f, {}};  // soldiers added per level
        startingSize->price = IncrementableVariable{50.0f, 75.0f, {}};  // the first one costs a new save's coins
        auto prize = std::make_shared<Upgrade>();
        prize->id = kPrize;
        prize->title = "LEVEL\nPRIZE";
        prize->upgrade = IncrementableVariable{0.0f, 50.0f, {}};  // coins added per level
        prize->price = IncrementableVariable{150.0f, 150.0f, {}};
        a.upgrades = {startingSize, prize};
        return a;
    }();
    return asset;
}
