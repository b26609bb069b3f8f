#pragma once
// Data asset: one upgrade that coins buy. Its id is its key in the save record.

#include "game/progress/IncrementableVariable.h"
#include "game/progress/StateSprite.h"

#include <cstdint>
#include <string>

struct Upgrade {
    std::string id;  // one of an UpgradesTypes asset's ids
    std::string title;  // may hold a line break
    StateSprite icon;  // active: the button's icon; inactive: the disabled button's picture
    IncrementableVariable upgrade;
    IncrementableVariable price;
    // What one more level gives, as the card says it under the title: "+3 soldiers" for a unit of
    // "soldiers" and a gain of 3. Empty: the card says nothing.
    std::string effectUnit;

    // "+<gain> <unit>" for the step from `level` to the next, the gain rounded to a whole number;
    // empty without a unit.
    std::string EffectText(std::int32_t level) const;

    // Authoring aid: upper-cases the title's ASCII letters.
    void CapitalizeTitle();
};
