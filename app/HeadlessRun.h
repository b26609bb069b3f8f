#pragma once
// Plays one level without a window, as a player would: raises the start of the game, taps the
// tutorial away, applies scripted input, and ends on a win, a loss, or after a number of game seconds.
// The same content, seed and input give the same result, to the last soldier.

#include "platform/input.h"

#include <optional>
#include <string>
#include <vector>

struct HeadlessRunOptions {
    std::optional<int> level;  // the number a player sees, 1 for the first; none: the saved level
    std::uint32_t seed = 1;
    std::vector<phx::InputSystem::ScriptLine> input;
    double maxSeconds = 300.0;
    float frameTime = 1.0f / 60.0f;
};

struct HeadlessRunResult {
    int level = 0;
    std::string outcome;  // "won", "lost" or "timeout"
    int soldiers = 0;
    int enemiesLeft = 0;
    double seconds = 0.0;  // game seconds from the start of the level
    float progress = 0.0f;
    int coins = 0;

    std::string ToJson() const;
    std::string ToSentence() const;
};

// Runs in a fresh engine of its own. The data folder is whatever phx::Storage is set to.
HeadlessRunResult RunLevelHeadless(const HeadlessRunOptions& options);
