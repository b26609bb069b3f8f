#pragma once
// Data asset: one upgrade that coins buy. Its id is its key in the save record.

#include "game/progress/IncrementableVariable.h"
#include "game/progress/StateSprite.h"

#include <string>

struct Upgrade {
    std::string id;  // one of an UpgradesTypes asset's ids
    std::string title;  // may hold a line break
    StateSprite icon;  // active: the button's icon; inactive: the disabled button's picture
    IncrementableVariable upgrade;
    IncrementableVariable price;

    // Authoring aid: upper-cases the title's ASCII letters.
    void CapitalizeTitle();
};
