#pragma once
// Lays out the level's interface (main menu, tutorial, game menu, HUD) under its object when created,
// with the upgrades the main menu sells, so that a level file places it with one component. The
// layout itself is code (game/content/LevelInterface).

#include "platform/engine.h"

struct GameUpgrades;

class LevelInterfaceBuilder : public phx::Component {
public:
    const GameUpgrades* upgrades = nullptr;  // data asset; none: the upgrades the game ships with

    void OnCreate() override;
};
