// The crowd's cost per physics step, against the engine floor.
//
// BM_EngineFloor/N  what the libraries cost for the work the game gives them: N soldiers (capsule
//                   collider on a kinematic body, navigation agent, sized and set up as the soldier
//                   template) on a 10 x 300 strip with 10 trigger volumes, heading every step for
//                   their slots in the crowd's own ring formation as it runs up the strip; each asks
//                   its remaining distance and slows near its slot as the game's soldiers do. One
//                   physics step and one crowd move; no game component runs.
// BM_EngineFloorBlock/N  the first floor: the same soldiers with default agents, their destinations
//                   a block nine wide at 1 unit running up and down a strip long enough for the
//                   block and 288 units of running. It is sparser than the
//                   crowd's rings (about one soldier per 0.9 square units against one per 0.3), so
//                   the crowd library has fewer neighbours to keep apart.
// BM_CrowdFollow/N  the game doing that work: a crowd of N soldiers, a copy of the crowd template
//                   made of soldier templates, following the level path (slots, following characters,
//                   agents, physics, triggers). Its anchor's sensor and threat scanner meet nothing
//                   on the bare strip.
//                   Like the floor's, its soldiers stand at their slots before the warm-up, so both
//                   measure a crowd that has formed up.
// BM_CrowdThroughObstacles/N  the same crowd running through gates, zones, fire walls and cannons
//                   (see RunCrowd), with the allocations of steps without spawning counted apart,
//                   and with the game's sounds on: the sound table's effects for every gate, pop,
//                   blow, death, flame and blast go through the audio service, which mixes them
//                   (the null output, by game time); "sounds" counts the effects it started.
// Sizes, speeds and the formation's spacing are read from the content files' templates, and the
// obstacles are copies of theirs.
// All count heap allocations per step with the benchmark's counting operator new; the floor and the
// crowd also report the heap's peak over the benchmark, less the heap before it, per soldier.

#include "bench/alloc_counter.h"
#include "bench/strip.h"
#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/content/GameContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/SpotFinder.h"
#include "game/obstacles/ActionGate.h"
#include "game/obstacles/CannonBehaviour.h"
#include "game/obstacles/GateData.h"
#include "game/obstacles/TimedIntervalEventPlayer.h"
#include "game/obstacles/TrapTimer.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameController.h"
#include "game/flow/GameLayers.h"
#include "game/flow/GameSounds.h"
#include "game/ui/SoundTable.h"
#include "game/progress/UserPreferences.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/navigation/level_path.h"
#include "platform/navigation/navigation.h"
#include "platform/animation/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace phx::bench {

// The strip, its walkable surface and floor, and ten trigger volumes across it.
void BuildStrip(phx::Engine& e, float length) {
    auto& ground = e.CreateObject("Strip");
    ground.SetLayer(GameLayers::Track);
    ground.SetPosition(phx::Vec3(0.0f, -0.5f, length * 0.5f));
    ground.AddComponent<phx::NavigationSurface>().size = phx::Vec3(kStripWidth, 1.0f, length);
    ground.AddComponent<phx::BoxCollider>().size = phx::Vec3(kStripWidth, 1.0f, length);
    for (int i = 0; i < 10; ++i) {
        auto& t = e.CreateObject("Trigger");
        t.SetLayer(GameLayers::Obstacle);
        t.SetPosition(phx::Vec3(0.0f, 1.0f, 25.0f + 27.0f * static_cast<float>(i)));
        auto& box = t.AddComponent<phx::BoxCollider>();
        box.size = phx::Vec3(kStripWidth, 2.0f, 1.0f);
        box.isTrigger = true;
    }
}

std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void ReportAllocations(benchmark::State& state, std::uint64_t allocs0) {
    state.counters["allocs/step"] =
        static_cast<double>(phx::bench::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
}

}  // namespace phx::bench

namespace {

using phx::Vec3;
using namespace phx::bench;

// A point on the strip: a slot beyond its side moved in to its edge.
Vec3 OnStrip(Vec3 at) { return Vec3(std::clamp(at.x, -kStripWidth * 0.47f, kStripWidth * 0.47f), at.y, at.z); }

// What the floor copies from the content files: the Blue soldier's capsule and agent, and the
// crowd's formation spacing. Read from copies in an engine of its own, once, before the benchmark's.
struct SoldierShape {
    float capsuleRadius = 0.0f, capsuleHeight = 0.0f;
    Vec3 capsuleCenter{0.0f};
    float agentRadius = 0.0f, agentHeight = 0.0f, agentSpeed = 0.0f, agentAcceleration = 0.0f;
    float crowdSpacing = 0.0f;
};

const SoldierShape& Shape() {
    static const SoldierShape shape = [] {
        GameContent::Install();
        SoldierShape s;
        {
            phx::Engine probe;
            probe.Build([&] {
                const auto& soldier = probe.Instantiate(phx::Content::LoadTemplate("templates/soldier-blue"));
                const auto& capsule = *soldier.GetComponent<phx::CapsuleCollider>();
                s.capsuleRadius = capsule.radius;
                s.capsuleHeight = capsule.height;
                s.capsuleCenter = capsule.center;
                const auto& agent = *soldier.GetComponent<phx::NavigationAgent>();
                s.agentRadius = agent.radius;
                s.agentHeight = agent.height;
                s.agentSpeed = agent.speed;
                s.agentAcceleration = agent.acceleration;
                const auto& crowd = probe.Instantiate(phx::Content::LoadTemplate("templates/crowd"));
                s.crowdSpacing = crowd.GetComponent<SpotFinder>()->betweenSpace;
            });
        }
        UserPreferences::ResetForNextEngine();
        return s;
    }();
    return shape;
}

// A soldier's body as the template has it (capsule on a kinematic body, agent), without the game's
// components; the caller sets up the agent.
phx::NavigationAgent& SoldierBody(phx::Engine& engine, Vec3 at) {
    auto& o = engine.CreateObject("Soldier");
    o.SetLayer(GameLayers::Character);
    o.SetPosition(at);
    auto& capsule = o.AddComponent<phx::CapsuleCollider>();
    capsule.radius = Shape().capsuleRadius;
    capsule.height = Shape().capsuleHeight;
    capsule.center = Shape().capsuleCenter;
    auto& body = o.AddComponent<phx::RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    return o.AddComponent<phx::NavigationAgent>();
}

// The heap's peak over a benchmark's life, sampled where it is highest (built, warmed up, measured),
// over the heap before its engine: reported as "bytes/soldier".
struct PeakHeap {
    std::size_t base = HeapInUse(), peak = base;
    void Sample() { peak = std::max(peak, HeapInUse()); }
    void Report(benchmark::State& state, int n) const {
        state.counters["bytes/soldier"] = static_cast<double>(peak - base) / static_cast<double>(std::max(n, 1));
    }
};

// How far the crowd's ring formation of n soldiers reaches from its anchor.
float FormationRadius(const SpotFinder& rings, int n) {
    return rings.betweenSpace * static_cast<float>(rings.FindPlaceShell(std::max(1, n - 1)));
}

// Steps before measuring: past the first path requests and the crowd's spreading out to its slots.
constexpr int kWarmUpSteps = 300;

void BM_EngineFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const SoldierShape& shape = Shape();
    std::vector<phx::NavigationAgent*> agents;
    agents.reserve(static_cast<std::size_t>(n));
    PeakHeap heap;
    phx::Engine engine;
    engine.SetHeadlessFrameTime(kStep);
    phx::GameObject* anchor = nullptr;
    SpotFinder* rings = nullptr;
    engine.Build([&] {
        BuildStrip(engine);
        anchor = &engine.CreateObject("Anchor");
        rings = &anchor->AddComponent<SpotFinder>();
        rings->betweenSpace = shape.crowdSpacing;
    });
    // The anchor runs up the strip from where the whole formation stands on it, as the crowd does.
    float z = FormationRadius(*rings, n) + 1.0f;
    anchor->SetPosition(Vec3(0.0f, 0.0f, z));
    engine.Build([&] {
        for (int i = 0; i < n; ++i) {
            // Slots of a large crowd reach past the strip's sides; the soldiers start at its edge.
            auto& agent = SoldierBody(engine, OnStrip(rings->GetSpot(i)));
            agent.radius = shape.agentRadius;
            agent.height = shape.agentHeight;
            agent.speed = shape.agentSpeed;
            agent.acceleration = shape.agentAcceleration;
            agents.push_back(&agent);
        }
    });
    // The soldiers' speed rule: full speed far from the slot, a fifth of it at the slot.
    const float maxSpeed = kCrowdSpeed * 1.2f, minSpeed = maxSpeed / 5.0f, slowing = 3.0f;
    auto step = [&] {
        z += kCrowdSpeed * kStep;
        anchor->SetPosition(Vec3(0.0f, 0.0f, z));
        SpotFinder::Cursor spots(*rings);
        for (int i = 0; i < n; ++i) {
            phx::NavigationAgent* a = agents[static_cast<std::size_t>(i)];
            a->SetDestination(spots.Spot(i));
            const float f = std::clamp(a->remainingDistance() / slowing, 0.0f, 1.0f);
            a->SetSpeed(minSpeed + (maxSpeed - minSpeed) * f);
        }
        engine.RunFrame(kStep);
    };
    heap.Sample();
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    heap.Sample();
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) step();
    ReportAllocations(state, allocs0);
    heap.Sample();
    heap.Report(state, n);
}
BENCHMARK(BM_EngineFloor)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_EngineFloorBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const SoldierShape& shape = Shape();
    phx::Engine engine;
    engine.SetHeadlessFrameTime(kStep);
    std::vector<phx::NavigationAgent*> agents;
    // The block's front row runs up and down the strip, its back row never off the strip's start:
    // a large block gets a longer strip, with the same room to run as a small one.
    const float lo = std::ceil(static_cast<float>(n) / 9.0f) * 0.9f + 1.0f;
    const float length = std::max(kStripLength, lo + kStripLength - 12.0f), hi = length - 1.0f;
    engine.Build([&] { BuildStrip(engine, length); });
    float z = lo, dir = 1.0f;
    auto slot = [&](int i) { return Vec3(static_cast<float>(i % 9 - 4), 0.0f, z - static_cast<float>(i / 9) * 0.9f); };
    engine.Build([&] {
        for (int i = 0; i < n; ++i) {
            auto& agent = SoldierBody(engine, slot(i));
            agent.radius = shape.agentRadius;
            agents.push_back(&agent);
        }
    });
    auto step = [&] {
        z += dir * kCrowdSpeed * kStep;
        if (z > hi || z < lo) dir = -dir;
        float remaining = 0.0f;
        for (int i = 0; i < n; ++i) {
            phx::NavigationAgent* a = agents[static_cast<std::size_t>(i)];
            a->SetDestination(slot(i));
            remaining += a->remainingDistance();
        }
        benchmark::DoNotOptimize(remaining);
        engine.RunFrame(kStep);
    };
    for (int i = 0; i < 150; ++i) step();
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) step();
    ReportAllocations(state, allocs0);
}
BENCHMARK(BM_EngineFloorBlock)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The crowd of BM_CrowdFollow, a copy of the crowd template (the anchor as levels have it: kinematic
// body, sensor, threat scanner); with `obstacles`, also a head-count cap of n, and a stretch repeated
// every 60 units of copies of the obstacle templates: a gate that takes a tenth of the crowd, a
// shield zone across the strip, a fire wall at the left edge, a cannon firing every 2 s at the
// crowd's path and a gate of +1000 that the cap brings back to n.
void RunCrowd(benchmark::State& state, bool obstacles) {
    const int n = static_cast<int>(state.range(0));
    GameContent::Install();
    UserPreferences::ResetForNextEngine();
    // The templates are read once per process: loaded before the heap's base, they are not the soldiers'.
    for (const char* t : {"templates/crowd", "templates/soldier-blue", "templates/gate-single",
                          "templates/zone-shields", "templates/fire-wall", "templates/cannon"})
        phx::Content::LoadTemplate(t);
    const SoundTable* sounds = obstacles ? &phx::Content::LoadAsset<SoundTable>("assets/sounds") : nullptr;
    PeakHeap heap;
    {
        phx::Engine engine;
        engine.SetHeadlessFrameTime(kStep);
        FollowerBehaviour* crowd = nullptr;
        engine.Build([&] {
            BuildStrip(engine);
            auto& anchor = engine.Instantiate(phx::Content::LoadTemplate("templates/crowd"));
            const auto& rings = *anchor.GetComponent<SpotFinder>();
            // The path starts where the whole formation stands on the strip.
            const float start = FormationRadius(rings, n) + 1.0f;
            anchor.SetPosition(Vec3(0.0f, 0.0f, start));
            auto& pathObject = engine.CreateObject("Level Path");
            pathObject.AddComponent<phx::LevelPath>().points = {Vec3(0, 0, start), Vec3(0, 0, kStripLength)};
            auto& controller = engine.CreateObject("Game Controller");
            controller.AddComponent<CharactersContainer>();
            controller.AddComponent<GameController>();
            crowd = anchor.GetComponent<FollowerBehaviour>();
            crowd->StartingAmount = n;
            crowd->movementSpeed = kCrowdSpeed;
            crowd->lookAt = engine.CreateObject("Look At");
            if (!obstacles) return;
            controller.AddComponent<GameSounds>().table = sounds;
            crowd->maxWarriors = n;
            const auto& gateFile = phx::Content::LoadTemplate("templates/gate-single");
            const auto& zoneFile = phx::Content::LoadTemplate("templates/zone-shields");
            const auto& wallFile = phx::Content::LoadTemplate("templates/fire-wall");
            const auto& cannonFile = phx::Content::LoadTemplate("templates/cannon");
            const phx::Rotation ahead = phx::IdentityRotation();
            auto gate = [&](float z, Side side, GateData data) {
                auto& g = *engine.Instantiate(gateFile, Vec3(0, 0, z), ahead).GetComponent<ActionGate>();
                g.side = side;
                g.gateData = data;
                g.maxWarriors = n;  // the template's cap would keep a larger crowd below n
            };
            for (float z = start + 20.0f; z + 50.0f < kStripLength; z += 60.0f) {
                gate(z, Side::Left, {GateType::Subtraction, std::max(1, n / 10)});
                engine.Instantiate(zoneFile, Vec3(0, 0, z + 12.0f), ahead);
                // Two wide rather than the template's seven: the flames take the crowd's left edge only.
                auto& wall = engine.Instantiate(wallFile, Vec3(-4.0f, 0, z + 24.0f), ahead);
                for (auto* box : wall.GetComponentsInChildren<phx::BoxCollider>()) box->size.x = 2.0f;
                wall.GetComponent<phx::MeshRenderer>()->size.x = 2.0f;
                wall.GetComponent<phx::ParticleEffect>()->radius = 1.0f;
                auto& timer = *wall.GetComponent<TrapTimer>();
                timer.enableTime = 1.0f;
                timer.disableTime = 1.0f;
                const Vec3 at(8.0f, 0, z + 36.0f), aim(-1.5f, 0, z + 36.0f);
                auto& cannon = engine.Instantiate(cannonFile, at, phx::LookRotation(aim - at));
                cannon.FindChild("Cannon Target")->SetPosition(aim);
                cannon.GetComponent<TimedIntervalEventPlayer>()->interval = 2.0f;
                gate(z + 48.0f, Side::Right, {GateType::Addition, 1000});
            }
        });
        engine.StepFrames(1);
        // Formed up, as the floor's soldiers start: each soldier stands at its slot (at the strip's
        // edge when the slot lies beyond it) instead of where the spawner put them all.
        {
            const auto& anchor = crowd->gameObject();
            const SpotFinder* rings = anchor.GetComponent<SpotFinder>();
            const auto& soldiers = anchor.GetComponent<CharactersSpawner>()->SpawnedCharacters();
            for (std::size_t i = 0; i < soldiers.size(); ++i) {
                soldiers[i]->gameObject().SetPosition(OnStrip(rings->GetSpot(static_cast<int>(i))));
            }
        }
        heap.Sample();
        GameAction::StartFollowingPath.Raise();
        GameAction::OnLevelStart.Raise();  // fire walls start their timers
        for (int i = 0; i < kWarmUpSteps; ++i) engine.RunFrame(kStep);
        heap.Sample();
        // Soldiers spawned (the gate's step, and the next, when they start) are the only steps
        // allowed to allocate. Every other step is counted, in all and by what happened in it, to
        // show where an allocation comes from: a cannon's shot or blast (it reuses its ball,
        // explosion and crater), the step in which a dead soldier's object is removed, 0.6 s after
        // its death, steps with deaths, and the rest.
        const CharactersSpawner* spawner = crowd->spawner();
        std::uint64_t quietAllocs = 0, quietSteps = 0, spawnSteps = 0, deaths = 0;
        std::uint64_t cannonAllocs = 0, cannonSteps = 0, removalAllocs = 0, removalSteps = 0, deathAllocs = 0,
                      deathSteps = 0;
        bool spawnedLastStep = false, cannon = false, removalLastStep = false;
        // Due times in rings: the benchmark's own bookkeeping allocates nothing.
        struct Ring {
            std::array<double, 4096> due{};
            std::size_t first = 0, count = 0;
            void Add(double t) {
                if (count < due.size()) due[(first + count++) % due.size()] = t;
            }
            bool Pop(double now) {  // whether something fell due by now (to half a step)
                bool any = false;
                while (count > 0 && due[first] <= now + kStep * 0.5) {
                    any = true;
                    first = (first + 1) % due.size();
                    --count;
                }
                return any;
            }
        } blasts, removals;
        for (TimedIntervalEventPlayer* p : engine.FindAll<TimedIntervalEventPlayer>()) {
            const float flight = p->GetComponent<CannonBehaviour>()->time;
            p->eventToInvoke.AddListener([&cannon, &blasts, &engine, flight] {
                cannon = true;
                blasts.Add(engine.clock().time + flight);
            });
        }
        auto onKilled = [&](Character&) {
            ++deaths;
            removals.Add(engine.clock().time + Character::kRemoveAfterSeconds);
        };
        GameAction::OnCharacterKilled.SubscribeCallable(&onKilled);
        const auto allocs0 = phx::bench::AllocationCount();
        for (auto _ : state) {
            const int before = spawner->Spawned();
            const std::uint64_t deathsBefore = deaths;
            const auto a = phx::bench::AllocationCount();
            cannon = false;
            engine.RunFrame(kStep);
            const double now = engine.clock().time;
            if (blasts.Pop(now)) cannon = true;
            // A removal is due 0.6 s after the death, to the rounding of the clock: this step or the next.
            const bool removalDue = removals.Pop(now);
            const bool removal = removalDue || removalLastStep;
            removalLastStep = removalDue;
            const std::uint64_t allocs = phx::bench::AllocationCount() - a;
            const bool spawned = spawner->Spawned() > before;
            if (spawned || spawnedLastStep) {
                ++spawnSteps;
            } else if (cannon) {
                cannonAllocs += allocs;
                ++cannonSteps;
            } else if (removal) {
                removalAllocs += allocs;
                ++removalSteps;
            } else if (deaths != deathsBefore) {
                deathAllocs += allocs;
                ++deathSteps;
            } else {
                quietAllocs += allocs;
                ++quietSteps;
            }
            spawnedLastStep = spawned;
        }
        GameAction::OnCharacterKilled.UnsubscribeCallable(&onKilled);
        ReportAllocations(state, allocs0);
        heap.Sample();
        heap.Report(state, n);
        state.counters["soldiers"] = crowd->WarriorsAmount();
        if (obstacles) {
            auto per = [](std::uint64_t allocs, std::uint64_t steps) {
                return steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0.0;
            };
            state.counters["allocs/unspawned step"] = per(quietAllocs + cannonAllocs + removalAllocs + deathAllocs,
                                                          quietSteps + cannonSteps + removalSteps + deathSteps);
            state.counters["allocs/quiet step"] = per(quietAllocs, quietSteps);
            state.counters["allocs/cannon step"] = per(cannonAllocs, cannonSteps);
            state.counters["allocs/removal step"] = per(removalAllocs, removalSteps);
            state.counters["allocs/death step"] = per(deathAllocs, deathSteps);
            state.counters["spawn steps"] = static_cast<double>(spawnSteps);
            state.counters["deaths"] = static_cast<double>(deaths);
            if (const phx::AudioSystem* audio = phx::AudioSystem::Of(engine))
                state.counters["sounds"] = static_cast<double>(audio->played().size() + audio->unrecorded());
        }
    }
    UserPreferences::ResetForNextEngine();
}

void BM_CrowdFollow(benchmark::State& state) { RunCrowd(state, false); }
BENCHMARK(BM_CrowdFollow)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Target: at most 1.15 x BM_CrowdFollow at the same N; no allocation in steps without spawning.
void BM_CrowdThroughObstacles(benchmark::State& state) { RunCrowd(state, true); }
BENCHMARK(BM_CrowdThroughObstacles)->Arg(100)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
