#pragma once
// The level's user-interface template, built in code until content files carry it: the HUD (level
// number, coins), the game menu (progress bar, soldier count), the main menu (logo, "Tap To Play",
// one button per upgrade) and the tutorial overlay, each a canvas laid out at 1080 x 1920 reference
// pixels, and the result panels' layout. Buttons are named as a player reads them ("Tap To Play",
// "Crowd Size", "Level Prize", "Next", "Retry"), which is how input files tap them.

#include "platform/engine.h"

struct GameUpgrades;

namespace LevelInterface {

inline constexpr phx::Vec2 kReferenceResolution{1080.0f, 1920.0f};

// Builds the overlays into the scene under construction. "Tap To Play" invokes the InvokeStartEvent
// on `levelStart`; the main menu shows every upgrade of `upgrades`.
void Build(phx::Engine& e, phx::GameObject& levelStart, const GameUpgrades& upgrades);

// A result panel's root (level completed when `won`): a canvas over everything with a window, a
// title, the coins won (completed only) and one button, which the back key presses too.
phx::GameObject& BuildResultPanel(phx::Engine& e, bool won);

}  // namespace LevelInterface
