#pragma once
// The level catalogue, a data asset: the levels in playing order. GetLevel turns the saved level
// index, which only grows, into the level to play: the listed levels once each, then the repeatable
// ones in catalogue order, cycling for ever.
//
// Indices the catalogue cannot serve as asked get a warning and: a negative index the first level;
// an index past the end with no repeatable level the last level; an empty catalogue none (nullptr).
//
// The saved index comes from a file anyone can edit, so arithmetic on it never overflows: the level
// number of a negative index is 1 (the level played), and the largest index neither grows nor wraps.

#include "game/flow/LevelData.h"

#include <cstdint>
#include <optional>
#include <vector>

class LevelsLibrary {
public:
    std::vector<LevelData> levels;

    // The asset is loaded / unloaded: build / drop the repeatable list.
    void OnEnable() { LoadRepeatableLevels(); }
    void OnDisable() { repeatableLevels.reset(); }

    // The entries of `levels` with IsRepeatable set, in catalogue order.
    void LoadRepeatableLevels();

    // The level for a saved index; nullptr only for an empty catalogue. The pointer stays valid
    // until the catalogue is changed or unloaded.
    const LevelData* GetLevel(std::int32_t levelIndex);

    // The number the player sees for a saved index (index + 1), as played.
    static std::int32_t LevelNumber(std::int32_t levelIndex);
    // The saved index after a win at `levelIndex`: the index after the level played.
    static std::int32_t NextIndex(std::int32_t levelIndex);

    // Derived, not stored in the asset; absent until first built.
    std::optional<std::vector<LevelData>> repeatableLevels;
};
