// The bot's perception is the scene itself: gates by their ActionGate, traps by their components, and
// the crowd's lateral place as world x from the path's point at the same distance, which is what the
// crowd controller's joystick sets (its movement range, from left to right, maps -1..1 on the stick).

#include "app/BotPlayer.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/ThreatScanner.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/EnemiesSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameAction.h"
#include "game/obstacles/ActionGate.h"
#include "game/obstacles/CannonBehaviour.h"
#include "game/obstacles/Hole.h"
#include "game/obstacles/Trap.h"
#include "game/obstacles/Trap_Catapult.h"
#include "game/obstacles/Trap_FireWall.h"
#include "game/ui/UI_CompletedPanel.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "platform/navigation/level_path.h"
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace phx;

namespace {

constexpr float kGateAim = 2.5f;  // how far from a double gate's centre line the bot aims
constexpr float kTrapClearance = 0.6f;  // room kept between the crowd's edge and a trap

// Packs the slot's generation above its index, so generation 2 at index 5 gives 0x200000005, and
// an object that takes over an index under a new generation gets a decision of its own. The cast
// must come before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t KeyOf(const GameObject& o) {
    return (static_cast<std::uint64_t>(o.slot().generation) << 32) | o.slot().index;
}

// The sideways extent of an obstacle's trigger volumes, in world x.
bool TriggerSpan(const GameObject& o, float& lo, float& hi) {
    // Stays false when neither the object nor its descendants have a trigger box; lo and hi are
    // then left unwritten, so callers must test the result before reading them.
    bool any = false;
    // A lambda held in auto cannot name itself, so it is handed itself as an argument to recurse
    // into the children.
    auto visit = [&](const GameObject& g, auto& self) -> void {
        for (Component* c : g.components())
            if (auto* box = dynamic_cast<BoxCollider*>(c); box && box->isTrigger) {
                const Vec3 centre = g.TransformPoint(box->center);
                const Vec3 half = g.TransformVector(Vec3(box->size.x * 0.5f, 0.0f, 0.0f));
                const Vec3 depth = g.TransformVector(Vec3(0.0f, 0.0f, box->size.z * 0.5f));
                // Half the width and half the depth each add their share along world x, so a
                // turned box is still covered: one 4 wide and 2 deep reaches 2 to each side when
                // straight and 1 after a quarter turn.
                const float extent = std::fabs(half.x) + std::fabs(depth.x);
                lo = any ? std::min(lo, centre.x - extent) : centre.x - extent;
                hi = any ? std::max(hi, centre.x + extent) : centre.x + extent;
                any = true;
            }
        for (const GameObject* child : g.children()) self(*child, self);
    };
    visit(o, visit);
    return any;
}

// A level names its obstacles and squads at the top of its scene; their parts are named by them.
const std::string& TopName(const GameObject& o) {
    const GameObject* top = &o;
    while (top->parent()) top = top->parent();
    return top->name();
}

}  // namespace

// Seed and level are mixed in unsigned arithmetic, where overflow wraps by definition, so one seed
// drives different draws on different levels. Clamping skill to 0..1 also keeps the reaction delay
// between 0.15 and 1 second.
BotPlayer::BotPlayer(float skill, std::uint32_t seed, int level)
    : skill_(std::clamp(skill, 0.0f, 1.0f)), random_(seed * 2654435761u ^ static_cast<std::uint32_t>(level) * 40503u) {
    GameAction::OnLevelCompleted.Subscribe(this, &BotPlayer::Concluded);
    GameAction::OnLevelFailed.Subscribe(this, &BotPlayer::Concluded);
    // Failed reads nothing that Concluded sets, so the two handlers of this event may run in
    // either order.
    GameAction::OnLevelFailed.Subscribe(this, &BotPlayer::Failed);
    GameAction::OnCharacterKilled.Subscribe(this, &BotPlayer::Killed);
    UI_CompletedPanel::OnShown.Subscribe(this, &BotPlayer::PanelShown);
}

// Counts stop at the outcome. A Red death is a kill; one of another team is taken as the crowd's
// own, and its position is kept for Failed to work from.
void BotPlayer::Killed(Character& character) {
    if (concluded_) return;
    if (character.GetTeam() == Team::Red) {
        ++stats_.enemiesKilled;
        return;
    }
    lastFallen_ = character.gameObject().position();
    anyFallen_ = true;
    if (const FollowerBehaviour* crowd = crowd_.get(); crowd && crowd->IsFighting() && character.IsDead())
        ++stats_.fightDeaths;
}

// Keeps the first answer: once lostAt has a name, later losses leave it alone. A fight whose squad
// matches no surveyed place falls through to the nearest-place search.
void BotPlayer::Failed() {
    if (!stats_.lostAt.empty()) return;
    // In a fight: the squad fought. Otherwise the obstacle nearest to the last soldier that fell.
    if (const FollowerBehaviour* crowd = crowd_.get(); crowd && crowd->IsFighting())
        if (const ThreatScanner* scanner = crowd->GetComponentInChildren<ThreatScanner>())
            if (const CharactersGroup* threat = scanner->_currentThreat.get())
                for (const Place& p : places_)
                    if (p.group == threat) {
                        stats_.lostAt = p.name;
                        return;
                    }
    const Vec3 at = anyFallen_ ? lastFallen_ : (crowd_ ? crowd_->gameObject().position() : Vec3(0.0f));
    // Straight-line distance decides, and on a tie the place surveyed first wins. With no places
    // recorded, lostAt stays empty.
    float best = std::numeric_limits<float>::max();
    for (const Place& p : places_) {
        const float d = glm::distance(p.at, at);
        if (d < best) {
            best = d;
            stats_.lostAt = p.name;
        }
    }
}

// Draws once per key and returns the stored decision ever after, so the bot doesn't change its
// mind from frame to frame. The draws follow the order in which obstacles come into view, so
// changing that order changes the game played from a given seed. The reference stays valid because
// std::map does not move its elements on insertion.
BotPlayer::Decision& BotPlayer::Decide(std::uint64_t key, double now) {
    auto it = decisions_.find(key);
    if (it != decisions_.end()) return it->second;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Decision d;
    d.seenAt = now;
    // Skill 1 waits 0.15 s, skill 0.5 waits 0.575 s.
    d.delay = 0.15f + (1.0f - skill_) * 0.85f;
    d.right = unit(random_) < skill_;
    return decisions_.emplace(key, d).first->second;
}

// Fills two lists: places_ names where a run was lost, obstacles_ is what OnFrame steers by. An
// object can enter the first without the second, as a single gate does, since it offers no side to
// choose.
void BotPlayer::Survey(Engine& engine, const SmoothPath& path) {
    // Obstacles stand still: where they are along the track, and the traps' spans, are read once.
    surveyed_ = true;
    // Soldiers and their parts carry no obstacle, and on a big level they are most of the objects.
    const GameObject* soldier = nullptr;
    engine.ForEachObject(
        [&](GameObject& o) {
            // Only the latest soldier is remembered, so the skip relies on its parts being visited
            // straight after it; the first object outside its hierarchy ends the skip.
            if (soldier) {
                for (const GameObject* p = o.parent(); p; p = p->parent())
                    if (p == soldier) return;
                soldier = nullptr;
            }
            if (o.GetComponent<Character>()) {
                soldier = &o;
                return;
            }
            if (o.GetComponent<ActionGate>() || o.GetComponent<Hole>() || o.GetComponent<Trap>() ||
                o.GetComponent<Trap_Catapult>() || o.GetComponent<Trap_FireWall>())
                places_.push_back({TopName(o), o.position(), nullptr});
            // A cannon with a target is placed at that target rather than where it stands, so
            // soldiers falling there are matched to it.
            if (const CannonBehaviour* cannon = o.GetComponent<CannonBehaviour>())
                places_.push_back({TopName(o), cannon->Target ? cannon->Target->position() : o.position(), nullptr});
            if (o.GetComponent<EnemiesSpawner>())
                if (const CharactersSpawner* s = o.GetComponent<CharactersSpawner>())
                    places_.push_back({TopName(o), o.position(), s->group()});
            // The zero span is never read for a gate, because OnFrame handles gates before it
            // reaches the trap code.
            if (ActionGate* gate = o.GetComponent<ActionGate>(); gate && !gate->IsSingle()) {
                obstacles_.push_back({o, gate, path.ClosestDistance(o.position()), 0.0f, 0.0f});
                return;
            }
            if (o.GetComponent<Hole>() || o.GetComponent<Trap>() || o.GetComponent<Trap_Catapult>()) {
                float lo, hi;
                if (TriggerSpan(o, lo, hi))
                    obstacles_.push_back({o, nullptr, path.ClosestDistance(o.position()), lo, hi});
            }
            if (const CannonBehaviour* cannon = o.GetComponent<CannonBehaviour>())
                if (const GameObject* t = cannon->Target.get()) {
                    // The radius counts as at least 1: a radius of 0.5 around a target at x = 3
                    // gives the span 2..4.
                    const float r = std::max(cannon->explosionRadius, 1.0f);
                    obstacles_.push_back(
                        {o, nullptr, path.ClosestDistance(t->position()), t->position().x - r, t->position().x + r});
                }
        },
        false);
}

// Undoes each subscription of the constructor, so that no event calls into a destroyed bot.
BotPlayer::~BotPlayer() {
    GameAction::OnLevelCompleted.Unsubscribe(this, &BotPlayer::Concluded);
    GameAction::OnLevelFailed.Unsubscribe(this, &BotPlayer::Concluded);
    GameAction::OnLevelFailed.Unsubscribe(this, &BotPlayer::Failed);
    GameAction::OnCharacterKilled.Unsubscribe(this, &BotPlayer::Killed);
    UI_CompletedPanel::OnShown.Unsubscribe(this, &BotPlayer::PanelShown);
}

bool BotPlayer::OnFrame(Engine& engine, double) {
    if (resultShown_) return true;
    if (!crowd_) crowd_ = engine.FindFirst<FollowerBehaviour>();
    if (!path_) path_ = engine.FindFirst<LevelPath>();
    if (crowd_ && !concluded_) stats_.peak = std::max(stats_.peak, crowd_->WarriorsAmount());
    // Comes before the skill check so that a bot that never steers still has places to name a loss
    // by.
    if (!surveyed_ && crowd_ && crowd_->isFollowing && path_) Survey(engine, path_->path());
    if (skill_ <= 0.0f) return false;
    FollowerBehaviour* crowd = crowd_.get();
    const LevelPath* levelPath = path_.get();
    InputSystem* input = engine.system<InputSystem>();
    ScriptedInput* script = ScriptedInput::Of(engine);
    if (!crowd || !crowd->isFollowing || !levelPath || !input || !script) return false;
    const SmoothPath& path = levelPath->path();
    const double now = engine.clock().time;
    const Vec3 at = crowd->gameObject().position();
    const float along = path.ClosestDistance(at);
    const auto lateral = [&](Vec3 w) { return w.x - path.PointAtDistance(path.ClosestDistance(w)).x; };
    // Half a unit behind still counts, so an obstacle keeps its say while the crowd's centre
    // crosses it: at 100 along the path, the window is 99.5 to 130.
    const auto ahead = [&](float s) { return s > along - 0.5f && s < along + kViewDistance; };
    const Vec2 range = crowd->movementRange;
    const int soldiers = crowd->WarriorsAmount();
    float spacing = 0.6f;
    if (const SpotFinder* spots = crowd->GetComponent<SpotFinder>()) spacing = spots->betweenSpace;
    // The crowd fills an area, so its radius grows with the square root of its size: at spacing
    // 0.6, 100 soldiers give 3.6 and one gives 0.63.
    const float crowdRadius = spacing * (0.5f + std::sqrt(static_cast<float>(std::max(soldiers, 1))) * 0.55f);

    float nearest = std::numeric_limits<float>::max();
    float wanted = target_;
    // The smallest distance wins whatever order the obstacles are stored in. If none asks, wanted
    // keeps the current target and the crowd holds its line.
    const auto ask = [&](float s, float x) {
        if (s < nearest) {
            nearest = s;
            wanted = x;
        }
    };

    if (!surveyed_) Survey(engine, path);
    for (const Obstacle& o : obstacles_) {
        if (!ahead(o.along)) continue;
        GameObject* g = o.object.get();
        if (!g) continue;
        // Must run before the delay test, as the first call is what starts the reaction clock.
        Decision& d = Decide(KeyOf(*g), now);
        if (now < d.seenAt + d.delay) continue;
        if (ActionGate* gate = o.gate.get()) {
            if (gate->used) continue;
            // Worked out afresh with the current head count, so the better side may switch on the
            // approach while the choice to be right or wrong stays fixed. Halves that come out
            // equal, for instance both at the cap, ask for nothing.
            const int left = GateData::ClampHeadCount(gate->leftGate.Caluclate(soldiers), gate->maxWarriors);
            const int right = GateData::ClampHeadCount(gate->rightGate.Caluclate(soldiers), gate->maxWarriors);
            if (left == right) continue;
            // With left 50 and right 40, the right call goes left; the wrong call compares false
            // with true and goes right.
            const bool goLeft = d.right == (left > right);
            ask(o.along, lateral(g->position() + g->right() * (goLeft ? -kGateAim : kGateAim)));
            continue;
        }
        // A trap: a span of world x to keep the crowd out of.
        if (!d.right) continue;
        // Turns the world span into path offsets and widens it by the crowd, leaving the offsets
        // barred to the crowd's centre. A span of 1..3 over a path at x = 0 with radius 1.4 bars
        // -1..5.
        const float base = path.PointAtDistance(o.along).x;
        const float lo = o.lo - base - crowdRadius - kTrapClearance;
        const float hi = o.hi - base + crowdRadius + kTrapClearance;
        if (target_ <= lo || target_ >= hi) {
            ask(o.along, target_);  // already clear: hold the line until it is passed
            continue;
        }
        // A side fits when its edge lies within the movement range; if both fit, the nearer one is
        // taken. With range -4..4 and bars at -5 and 6, neither fits, and the left edge is chosen
        // because it falls short by 1 rather than 2.
        const bool leftFits = lo >= range.x, rightFits = hi <= range.y;
        float x;
        if (leftFits && rightFits)
            x = target_ - lo < hi - target_ ? lo : hi;
        else if (leftFits)
            x = lo;
        else if (rightFits)
            x = hi;
        else
            x = lo - range.x > range.y - hi ? range.x : range.y;  // no way round: the wider edge
        ask(o.along, x);
    }

    target_ = std::clamp(wanted, range.x, range.y);
    // Maps the range onto the stick: target -1 in -4..4 gives -0.25. An empty range centres it
    // instead of dividing by zero.
    float stick = range.y > range.x ? 2.0f * (target_ - range.x) / (range.y - range.x) - 1.0f : 0.0f;
    stick = std::clamp(stick, -1.0f, 1.0f);
    if (std::fabs(stick) < 1e-3f) stick = 1e-3f;  // 0 would read as a released stick
    ScriptLine line;
    line.time = now;
    line.kind = ScriptLine::Kind::Stick;
    if (input->pointerHeld() && input->pressTakenByUi()) {
        // The press landed on the interface (the loading fade still covering the screen): lift the
        // thumb and press again on the next frame.
        line.stick = Vec2(0.0f);
        script->SetScript({line});
        // Lies outside the stick's -1..1, so the next comparison must differ and the press is sent
        // again.
        lastStick_ = 2.0f;
        return false;
    }
    // lastStick_ changes only when a line is sent, so small drifts add up instead of being lost:
    // after 0.25, 0.255 is held back and 0.262 goes out.
    if (std::fabs(stick - lastStick_) > 0.01f) {
        lastStick_ = stick;
        line.stick = Vec2(stick, 0.0f);
        script->SetScript({line});
    }
    return false;
}

// The callback holds the bot by reference, which works because the run finishes before this
// function returns. If the run throws, the caller's stats are left as they were.
HeadlessRunResult PlayWithBot(const BotRun& run, BotStats* stats) {
    BotPlayer bot(run.skill, run.seed, run.level);
    HeadlessRunOptions options;
    options.level = run.level;
    options.seed = run.seed;
    options.maxSeconds = run.maxSeconds;
    options.startScene = run.startScene;
    options.onFrame = [&bot](Engine& engine, double seconds) { return bot.OnFrame(engine, seconds); };
    HeadlessRunResult r = RunLevelHeadless(options);
    if (stats) *stats = bot.stats();
    return r;
}
