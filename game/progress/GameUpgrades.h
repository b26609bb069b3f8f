#pragma once
// The game's upgrades as one data asset: the list the main menu shows, and what a bought level is
// worth in play. "startingSize" adds soldiers to the crowd a level starts with; "prize" adds coins to
// a won level's prize. An upgrade's worth is its value rule at the player's saved level (level 0 when
// never bought), read without adding entries to the save record.
// Assumes: the record is read-only after it is built; UserPreferences holds the saved levels.

#include "game/progress/Upgrade.h"

#include <memory>
#include <string_view>
#include <vector>

struct GameUpgrades {
    static constexpr const char* kStartingSize = "startingSize";
    static constexpr const char* kPrize = "prize";

    std::vector<std::shared_ptr<const Upgrade>> upgrades;

    const Upgrade* Find(std::string_view id) const;
    // The value rule of `id` at its saved level, as a whole number; 0 for an id the asset lacks.
    int SavedValue(std::string_view id) const;
};
