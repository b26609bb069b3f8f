// The crowd's cost per physics step, against the engine floor.
//
// BM_EngineFloor/N  what the libraries cost for the work the game gives them: N soldiers (capsule
//                   collider on a kinematic body, navigation agent, sized as the soldier template) whose
//                   destinations move every step along a 10 x 300 strip with 10 trigger volumes, each
//                   asked its remaining distance; one physics step and one crowd move. No game
//                   component runs. The destinations are a block nine wide that fits the strip.
// BM_EngineFloorRings/N  the same with the crowd's own ring formation at the crowd's spacing: the
//                   like-for-like floor of BM_CrowdFollow. A large crowd's rings are wider than the
//                   strip, so its outer soldiers press against the edges, which costs the crowd
//                   library more.
// BM_CrowdFollow/N  the game doing that work: a crowd of N soldiers made from the soldier template
//                   following the level path (slots, following characters, agents, physics, triggers).
// Both count heap allocations per step with the benchmark's counting operator new.

#include "bench/alloc_counter.h"
#include "bench/strip.h"
#include "game/combat/CharactersContainer.h"
#include "game/content/BuiltinContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/SpotFinder.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameController.h"
#include "game/flow/Layers.h"
#include "game/progress/UserPreferences.h"
#include "platform/engine.h"
#include "platform/level_path.h"
#include "platform/navigation.h"
#include "platform/physics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using phx::Vec3;
using namespace phx::bench;


// The strip, its walkable surface and floor, and ten trigger volumes across it.
void BuildStrip(phx::Engine& e) {
    auto& ground = e.CreateObject("Strip");
    ground.SetLayer(Layers::Track);
    ground.SetPosition(Vec3(0.0f, -0.5f, kStripLength * 0.5f));
    ground.AddComponent<phx::NavigationSurface>().size = Vec3(kStripWidth, 1.0f, kStripLength);
    ground.AddComponent<phx::BoxCollider>().size = Vec3(kStripWidth, 1.0f, kStripLength);
    for (int i = 0; i < 10; ++i) {
        auto& t = e.CreateObject("Trigger");
        t.SetLayer(Layers::Obstacle);
        t.SetPosition(Vec3(0.0f, 1.0f, 25.0f + 27.0f * static_cast<float>(i)));
        auto& box = t.AddComponent<phx::BoxCollider>();
        box.size = Vec3(kStripWidth, 2.0f, 1.0f);
        box.isTrigger = true;
    }
}

void ReportAllocations(benchmark::State& state, std::uint64_t allocs0) {
    state.counters["allocs/step"] =
        static_cast<double>(phx::bench::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
}

enum class Formation { Block, Rings };

void EngineFloor(benchmark::State& state, Formation formation) {
    const int n = static_cast<int>(state.range(0));
    phx::Engine engine;
    engine.SetHeadlessFrameTime(kStep);
    std::vector<phx::NavigationAgent*> agents;
    phx::GameObject* anchor = nullptr;
    SpotFinder* rings = nullptr;
    engine.Build([&] {
        BuildStrip(engine);
        anchor = &engine.CreateObject("Anchor");
        rings = &anchor->AddComponent<SpotFinder>();
        rings->betweenSpace = BuiltinContent::kCrowdSpacing;
    });
    // The formation's depth behind (and for rings, ahead of) the anchor, which runs up and down the strip.
    const float depth = formation == Formation::Block
                            ? std::ceil(static_cast<float>(n) / 9.0f) * 0.9f
                            : rings->betweenSpace * static_cast<float>(rings->FindPlaceShell(std::max(1, n - 1)));
    const float lo = depth + 1.0f;
    const float hi = kStripLength - (formation == Formation::Block ? 1.0f : depth + 1.0f);
    float z = lo, dir = 1.0f;
    anchor->SetPosition(Vec3(0.0f, 0.0f, z));
    auto slot = [&](int i) {
        if (formation == Formation::Rings) return rings->GetSpot(i);
        return Vec3(static_cast<float>(i % 9 - 4), 0.0f, z - static_cast<float>(i / 9) * 0.9f);
    };
    engine.Build([&] {
        for (int i = 0; i < n; ++i) {
            auto& o = engine.CreateObject("Soldier");
            o.SetLayer(Layers::Character);
            // Slots of a large crowd reach past the strip's sides; the soldiers stand at its edge.
            const Vec3 at = slot(i);
            o.SetPosition(Vec3(std::clamp(at.x, -kStripWidth * 0.47f, kStripWidth * 0.47f), at.y, at.z));
            auto& capsule = o.AddComponent<phx::CapsuleCollider>();
            capsule.radius = BuiltinContent::kSoldierCapsuleRadius;
            capsule.height = BuiltinContent::kSoldierHeight;
            capsule.center = Vec3(0.0f, BuiltinContent::kSoldierHeight * 0.5f, 0.0f);
            o.AddComponent<phx::RigidBody>().isKinematic = true;
            auto& agent = o.AddComponent<phx::NavigationAgent>();
            agent.radius = BuiltinContent::kSoldierAgentRadius;
            agents.push_back(&agent);
        }
    });
    auto step = [&] {
        z += dir * kCrowdSpeed * kStep;
        if (z > hi || z < lo) dir = -dir;
        anchor->SetPosition(Vec3(0.0f, 0.0f, z));
        // The soldiers ask their remaining distance every step to slow down near their slots.
        float remaining = 0.0f;
        for (int i = 0; i < n; ++i) {
            phx::NavigationAgent* a = agents[static_cast<std::size_t>(i)];
            a->SetDestination(slot(i));
            remaining += a->remainingDistance();
        }
        benchmark::DoNotOptimize(remaining);
        engine.RunFrame(kStep);
    };
    for (int i = 0; i < 150; ++i) step();  // past the first path requests and the crowd's spreading out
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) step();
    ReportAllocations(state, allocs0);
}

void BM_EngineFloor(benchmark::State& state) { EngineFloor(state, Formation::Block); }
void BM_EngineFloorRings(benchmark::State& state) { EngineFloor(state, Formation::Rings); }
BENCHMARK(BM_EngineFloorRings)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFloor)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CrowdFollow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    UserPreferences::ResetForNextEngine();
    {
        phx::Engine engine;
        engine.SetHeadlessFrameTime(kStep);
        FollowerBehaviour* crowd = nullptr;
        engine.Build([&] {
            BuildStrip(engine);
            auto& pathObject = engine.CreateObject("Level Path");
            pathObject.AddComponent<phx::LevelPath>().points = {Vec3(0, 0, 0), Vec3(0, 0, kStripLength)};
            auto& controller = engine.CreateObject("Game Controller");
            controller.AddComponent<CharactersContainer>();
            controller.AddComponent<GameController>();
            auto& anchor = engine.CreateObject("Crowd");
            anchor.SetLayer(Layers::Crowd);
            anchor.AddComponent<SpotFinder>().betweenSpace = BuiltinContent::kCrowdSpacing;
            auto& spawner = anchor.AddComponent<CharactersSpawner>();
            spawner.characterTemplate = BuiltinContent::SoldierTemplate(false);
            crowd = &anchor.AddComponent<FollowerBehaviour>();
            crowd->StartingAmount = n;
            crowd->movementSpeed = kCrowdSpeed;
            crowd->lookAt = engine.CreateObject("Look At");
        });
        engine.StepFrames(1);
        GameAction::StartFollowingPath.Raise();
        for (int i = 0; i < 150; ++i) engine.RunFrame(kStep);
        const auto allocs0 = phx::bench::AllocationCount();
        for (auto _ : state) engine.RunFrame(kStep);
        ReportAllocations(state, allocs0);
        state.counters["soldiers"] = crowd->WarriorsAmount();
    }
    UserPreferences::ResetForNextEngine();
}
BENCHMARK(BM_CrowdFollow)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
