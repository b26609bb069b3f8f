#pragma once
// One entry of the level catalogue: the level's scene (its path text, passed to the scene loader)
// and whether the level is played again once the catalogue is exhausted.

#include <string>

struct LevelData {
    std::string scene;
    bool IsRepeatable = true;
    bool operator==(const LevelData&) const = default;
};
