/*
 * Joins the upgrade asset with the player's record: Find supplies the value rule, the saved
 * entries supply the level, and SavedValue evaluates one at the other.
 */
#include "game/progress/GameUpgrades.h"

#include "game/progress/UI_Upgrade.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/registry.h"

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
    // Scans the entries directly because GetLevel would append one for an id never bought.
    if (const UserPreferences* prefs = UserPreferences::instance())
        for (const auto& entry : prefs->playerData.upgradable.upgradables)
            if (entry.id == id) level = entry.level;
    return UI_Upgrade::ToInt32(u->upgrade.Calculate(level));
}
