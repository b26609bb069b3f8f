#pragma once
// Plays one level without a window, as a player would: raises the start of the game, taps the
// tutorial away, applies scripted input, and ends on a loss, on a win once its prize is paid (or its
// completed panel shows), or after a number of game seconds. The same content, seed and input give
// the same result, to the last soldier.
//
// The data folder (save file, analytics log) is `dataDir` when given; otherwise a fresh temporary
// folder made for the run and removed at its end, so a run never reads or changes a player's save and
// parallel runs share no files. The process's data-folder setting is restored afterwards.
//
// Without `autoStart` nothing is raised or tapped for the player: the level waits on its main menu
// until the input taps "Tap To Play" and then the tutorial away, and the run goes on past a level's
// end while the input has lines left, so a tap on the result panel's button plays on into the level
// it loads. The result is that of the last level played; input times count from the first level's
// load instead of from its start.
//
// A level reloaded during the run (`key r` with development aids on) starts again as the first did:
// the start and the tutorial tap are raised for it, and `seconds` counts from its start. The run's
// limit counts from the first start.

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The start-up scene of the content files (content/start.json).
inline constexpr const char* kFileStartScene = "start";

struct HeadlessRunOptions {
    std::optional<int> level;  // the number a player sees, 1 for the first; none: the saved level
    std::uint32_t seed = 1;
    std::vector<phx::ScriptLine> input;
    double maxSeconds = 300.0;
    float frameTime = 1.0f / 60.0f;
    std::string dataDir;  // empty: a temporary folder of the run's own
    // A data folder another game holds (its lock, platform/content/storage.h): wait for it rather
    // than fail with phx::Storage::FolderInUseError.
    bool waitForDataDir = false;
    // Called after every frame of the level with the game seconds since its start; when set, the run
    // goes on past the outcome until it returns true (or the limit). Pictures of a moment use it.
    std::function<bool(phx::Engine&, double)> onFrame;
    bool autoStart = true;  // the start and the tutorial tap are made for the player
    // The scene file the game starts in (a content path): by default the start-up scene, which plays
    // the levels of content/assets/catalogue.
    std::string startScene = kFileStartScene;

    // Drivers other than the bot's (a window, a replay):
    std::vector<float> frameLengths;  // each frame's length in order from the first; then frameTime
    bool endAfterFrames = false;  // the run ends ("closed") once frameLengths are played (a recording's end)
    bool keepDataDir = false;  // with no dataDir: the data folder that is set (the player's), not a temporary one
    bool windowed = false;  // the engine draws each frame (stepFrame shows it)
    // Made once the engine exists, before the start-up scene loads (a window attaches its renderer).
    std::function<void(phx::Engine&)> onEngine;
    // Runs one frame instead of the fixed step; false ends the run (the window was closed: "closed").
    std::function<bool(phx::Engine&)> stepFrame;

    // Moves the frame lines of `input` (a recording) into frameLengths; a recording also holds the
    // taps on the menus, so the run then waits for them (no autoStart).
    void TakeRecordedFrames();
};

struct HeadlessRunResult {
    int level = 0;  // the number of the (last) level played
    int levelsPlayed = 1;  // levels begun in the run, reloads not counted
    std::string outcome;  // "won", "lost", "timeout" or "closed" (a window's run ended by its player)
    int soldiers = 0;
    int enemiesLeft = 0;
    double seconds = 0.0;  // game seconds from the start of the level to its outcome
    float progress = 0.0f;
    int coins = 0;
    bool saved = true;  // false when the last save of the run failed: the result is not kept

    std::string ToJson() const;
    std::string ToSentence() const;
};

// Called once per level, when it concludes, with its result as the run would report it.
using LevelConcluded = std::function<void(const HeadlessRunResult&)>;

// The level the start-up scene names did not load (a missing or broken file, no GameController).
class LevelNotLoaded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs in a fresh engine of its own, from the start-up scene; throws LevelNotLoaded naming the file.
HeadlessRunResult RunLevelHeadless(const HeadlessRunOptions& options, const LevelConcluded& onConcluded = {});

// Plays the level already loaded in `engine` (it has a GameController and has not started yet), in
// the data folder that is set. Only `input` and `maxSeconds` of the options apply.
HeadlessRunResult PlayLoadedLevel(phx::Engine& engine, const HeadlessRunOptions& options);
