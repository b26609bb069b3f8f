#pragma once
// A scripted player for balancing: it plays a level headless as a player of skill S in 0..1 would.
//
// What it does, every frame once the crowd runs:
// - It sees the arithmetic gates and the traps (holes, fire walls, catapults, cannon targets) within
//   kViewDistance ahead of the crowd. For each one, once, it decides: with probability S the right
//   call (the better half of a double gate; a way round a trap), otherwise the wrong one (the worse
//   half; no reaction). It acts on the decision after a reaction delay that shrinks with skill.
// - It steers the crowd toward the lateral position that the nearest decided obstacle ahead asks for,
//   through the on-screen joystick, as a thumb would.
// - Skill 0 never steers: the crowd runs where it starts.
// Its decisions come from its own generator, seeded from the run's seed and level, so the same level,
// seed and skill play the same game, whatever else the process ran before.

#include "app/HeadlessRun.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class ActionGate;
class Character;
class FollowerBehaviour;
namespace phx {
class SmoothPath;
class LevelPath;
}  // namespace phx

// What the bot saw of one run besides its outcome.
struct BotStats {
    int peak = 0;  // the largest crowd
    int fightDeaths = 0;  // Blue soldiers fallen while the crowd fought a squad
    int enemiesKilled = 0;  // Red soldiers fallen
    std::string lostAt;  // a lost run: the obstacle or squad where the last soldier fell
};

class BotPlayer {
public:
    static constexpr float kViewDistance = 30.0f;

    BotPlayer(float skill, std::uint32_t seed, int level);
    ~BotPlayer();
    BotPlayer(const BotPlayer&) = delete;
    BotPlayer& operator=(const BotPlayer&) = delete;

    // For HeadlessRunOptions::onFrame: steers, and answers whether the run is over (a result panel is
    // up: the prize is paid or the level is lost).
    bool OnFrame(phx::Engine& engine, double seconds);
    const BotStats& stats() const { return stats_; }

private:
    struct Decision {
        double seenAt = 0.0;
        float delay = 0.0f;
        bool right = false;  // the right call, drawn with probability `skill`
    };
    // A double gate or a trap, as the bot saw it when the crowd set off.
    struct Obstacle {
        phx::ObjectRef object;
        phx::Ref<ActionGate> gate;  // none: a trap
        float along = 0.0f;  // distance along the path
        float lo = 0.0f, hi = 0.0f;  // a trap's span in world x
    };
    Decision& Decide(std::uint64_t key, double now);
    void Survey(phx::Engine& engine, const phx::SmoothPath& path);

    void Concluded() { concluded_ = true; }
    void Failed();
    void Killed(Character& character);
    // The obstacles and squads of the level, by name and place, for naming where a run was lost.
    struct Place {
        std::string name;
        phx::Vec3 at{0.0f};
        const void* group = nullptr;  // a squad's CharactersGroup
    };
    std::vector<Place> places_;
    BotStats stats_;
    phx::Vec3 lastFallen_{0.0f};
    bool anyFallen_ = false;
    void PanelShown() {
        if (concluded_) resultShown_ = true;
    }

    float skill_;
    bool concluded_ = false;
    bool resultShown_ = false;  // a result panel showed after the outcome
    phx::Ref<FollowerBehaviour> crowd_;
    phx::Ref<phx::LevelPath> path_;
    std::mt19937 random_;
    std::map<std::uint64_t, Decision> decisions_;
    std::vector<Obstacle> obstacles_;
    bool surveyed_ = false;
    float target_ = 0.0f;  // the lateral offset asked for, in world x from the path
    float lastStick_ = 2.0f;
};

struct BotRun {
    int level = 1;
    std::uint32_t seed = 1;
    float skill = 0.5f;
    double maxSeconds = 300.0;
    std::string startScene = kFileStart;
    static constexpr const char* kFileStart = kFileStartScene;
};

// Plays one level with the bot in a fresh engine and a temporary data folder.
HeadlessRunResult PlayWithBot(const BotRun& run, BotStats* stats = nullptr);
