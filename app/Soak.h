#pragma once
// Plays many levels one after another in one engine, as a player would: each level is played to its
// end with the same scripted input, then the result panel's button ("Next" after a win, "Retry" after
// a loss) is tapped, and the game's own level loading replaces the scene. After chosen numbers of
// levels it takes a sample: the process's resident memory, the engine's live counts and the
// process's event subscribers.
//
// A caller may rely on:
// - A sample after k levels is taken in the first frame of the next level, before its start, so two
//   samples taken in the same scene count the same things.
// - The run stops at the first level that does not end (a timeout) or does not load, and says so in
//   `error`; `levelsPlayed` counts the levels that ended.
// - The data folder is a temporary one of the run's own unless `dataDir` names one.
// Assumes: no other engine is live in the process.

#include "app/HeadlessRun.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SoakOptions {
    int levels = 500;
    std::vector<int> sampleAt{1, 20};  // numbers of levels played; `levels` itself is added
    HeadlessRunOptions play;  // the start-up scene, input, seed and time limit of every level
    float botSkill = -1.0f;  // 0..1: the scripted player of `phalanx bot` steers each level; < 0: the input
};

struct SoakSample {
    int level = 0;  // levels played before the sample
    std::string scene;  // the level scene loaded then
    std::size_t residentBytes = 0;
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t routines = 0;
    std::size_t delayedCalls = 0;  // and delayed destructions
    std::size_t tweens = 0;
    std::size_t subscribers = 0;  // subscriber entries of every multicast event in the process

    std::string ToJson() const;
};

struct SoakResult {
    int levelsPlayed = 0;
    int won = 0;
    int lost = 0;
    std::vector<SoakSample> samples;
    std::string error;  // empty when every level ended
    std::uint64_t frames = 0;
    // Frames whose end ran the engine's own checks (Engine::Validate): every frame in debug and asan
    // builds, none in release builds.
    std::uint64_t checkedFrames = 0;

    std::string ToJson() const;
};

SoakResult RunSoak(const SoakOptions& options);

// The process's resident memory now, in bytes (0 where it cannot be read).
std::size_t ResidentBytes();
