/*
 * Fills the engine's layer table with the game's names and collision rules. A static initialiser
 * calls Register while the program loads, so the names are in place before main; Register can also
 * be called directly, and a repeat call does nothing.
 */
#include "game/flow/GameLayers.h"

#include "platform/core/layers.h"

#include <initializer_list>

namespace GameLayers {

void Register() {
    struct Named {
        int layer;
        const char* name;
    };
    static const Named names[] = {{Default, "Default"},     {UI, "UI"},           {Track, "Track"},
                                  {Character, "Character"}, {Enemy, "Enemy"},     {Crowd, "Crowd"},
                                  {Obstacle, "Obstacle"},   {Scanner, "Scanner"}, {Arrow, "Arrow"},
                                  {Raider, "Raider"}};
    // Scanner's name doubles as the mark that the table is filled: once it resolves to 12, the
    // rest is skipped.
    if (phx::LayerTable::NameToLayer("Scanner") == Scanner) return;
    for (const Named& n : names) phx::LayerTable::Define(n.layer, n.name);
    // Layers the anchor, the scanners and arrows meet; every other pair of the game's layers meets.
    auto only = [](int layer, std::initializer_list<int> meets) {
        // All 32 layers are cleared first, so the list given is the complete set this layer meets.
        for (int other = 0; other < 32; ++other) phx::LayerTable::SetCollision(layer, other, false);
        for (int other : meets) phx::LayerTable::SetCollision(layer, other, true);
    };
    only(Crowd, {Obstacle});
    only(Scanner, {Enemy, Raider});
    only(Arrow, {});
}

namespace {
const bool registered = [] {
    Register();
    return true;
}();
}  // namespace

}  // namespace GameLayers
