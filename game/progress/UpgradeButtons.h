#pragma once
// Fills its object with one upgrade button per upgrade of the `upgrades` asset, in the asset's
// order, each a copy of `buttonTemplate` (whose root carries a UI_Upgrade) made when this component
// is created, so the buttons show from the level's first frame. The copies sit side by side across
// the object: the first at its left edge, the last at its right edge, a lone one in the middle; each
// keeps the template's size and vertical place. A copy is named after its upgrade's title as a
// player reads it ("CROWD\nSIZE" gives "Crowd Size"; an empty title gives the id), which is how
// input files and tests tap it.
// Assumes: the object carries a RectLayout, and the template's root a RectLayout and a UI_Upgrade (a
// copy without one stays, showing nothing, and an error line says so).

#include "platform/core/engine.h"

#include <string>
#include <string_view>

struct GameUpgrades;

class UpgradeButtons : public phx::Component {
public:
    const GameUpgrades* upgrades = nullptr;  // data asset; none: no buttons
    phx::Template buttonTemplate;

    void OnCreate() override;

    // "CROWD\nSIZE" -> "Crowd Size": words split at blanks and line breaks, each capitalised.
    static std::string ButtonName(std::string_view title);
};
