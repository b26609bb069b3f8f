// Navigation benchmarks: baking a 300-unit track, and stepping N agents whose destinations move every
// step along a 10 x 300 strip (soldiers walking to formation slots of a crowd that runs along the strip).
//
// BM_NavCrowdStep/N/A/R  the crowd wrapper alone (DetourCrowd plus our target handling), 0.02 s
//                        steps; A: avoidance, R: 1 for a path request every step.
// BM_NavigationStep/N  the whole service in the engine: each agent gets a new destination and is asked
//                      its remaining distance, then one 0.02 s move (components, crowd, object poses).
// Both report heap allocations per step (counted by bench/alloc_counter.cpp).

#include "bench/alloc_counter.h"
#include "bench/strip.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using phx::Vec3;
using namespace phx::bench;

phx::NavGeometry Strip() {
    phx::NavGeometry g;
    g.AddBox(phx::Mat4(1.0f), Vec3(0.0f, -0.5f, kStripLength * 0.5f), Vec3(kStripWidth, 1.0f, kStripLength));
    return g;
}

// A level-like track: a 12-wide, 300-long run with a raised section reached by ramps, side
// platforms and a few blocks standing on it.
phx::NavGeometry Track() {
    phx::NavGeometry g;
    const phx::Mat4 id(1.0f);
    g.AddBox(id, Vec3(0.0f, -0.5f, 150.0f), Vec3(12.0f, 1.0f, 300.0f));
    for (int i = 0; i < 3; ++i) {
        const float z = 60.0f + 80.0f * static_cast<float>(i);
        // Up a ramp of 20 degrees, across a plateau 1.5 high, down again.
        const float angle = glm::radians(20.0f);
        const float run = 1.5f / std::tan(angle);
        const float len = 1.5f / std::sin(angle);
        phx::Mat4 up = glm::translate(id, Vec3(0.0f, 0.75f, z + run * 0.5f));
        up = glm::rotate(up, -angle, Vec3(1, 0, 0));
        g.AddBox(up, Vec3(0.0f, -0.05f, 0.0f), Vec3(12.0f, 0.1f, len));
        g.AddBox(id, Vec3(0.0f, 0.75f, z + run + 5.0f), Vec3(12.0f, 1.5f, 10.0f));
        phx::Mat4 down = glm::translate(id, Vec3(0.0f, 0.75f, z + run + 10.0f + run * 0.5f));
        down = glm::rotate(down, angle, Vec3(1, 0, 0));
        g.AddBox(down, Vec3(0.0f, -0.05f, 0.0f), Vec3(12.0f, 0.1f, len));
        g.AddBox(id, Vec3(-3.0f, 0.5f, z - 20.0f), Vec3(1.0f, 1.0f, 1.0f));
        g.AddBox(id, Vec3(3.0f, 0.5f, z - 25.0f), Vec3(1.0f, 1.0f, 1.0f));
    }
    return g;
}

// The moving formation: slot i of an anchor that runs up and down the strip.
struct Formation {
    int n;
    float rows;
    float z;
    float dir = 1.0f;
    explicit Formation(int count)
        : n(count), rows(std::ceil(static_cast<float>(count) / kColumns)), z(rows * kSpacing + 2.0f) {}
    void Advance() {
        z += dir * kCrowdSpeed * kStep;
        const float lo = rows * kSpacing + 2.0f, hi = kStripLength - 2.0f;
        if (z > hi) {
            z = hi;
            dir = -1.0f;
        }
        if (z < lo) {
            z = lo;
            dir = 1.0f;
        }
    }
    Vec3 Slot(int i) const {
        const int c = i % kColumns, r = i / kColumns;
        return Vec3((static_cast<float>(c) - (kColumns - 1) * 0.5f) * kSpacing, 0.0f,
                    z - static_cast<float>(r) * kSpacing);
    }
};

void BM_NavBake(benchmark::State& state) {
    const phx::NavGeometry g = Track();
    int polys = 0;
    for (auto _ : state) {
        auto mesh = phx::NavMesh::Bake(g, phx::NavBakeSettings{});
        if (!mesh) {
            state.SkipWithError("bake failed");
            return;
        }
        polys = mesh->polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polys;
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);

// Second argument: the avoidance (0 separation only, 1 lowest-quality sampled); third: 1 to ask
// for a new path at every step instead of moving the corridor's end (the plain crowd's way).
phx::NavCrowdSettings CrowdSettings(const benchmark::State& state) {
    phx::NavCrowdSettings s;
    s.avoidance = static_cast<phx::NavAvoidance>(state.range(1));
    if (state.range(2)) s.adjustDistance = 0.0f;
    return s;
}

void BM_NavCrowdStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto mesh = phx::NavMesh::Bake(Strip(), phx::NavBakeSettings{});
    phx::NavCrowd crowd(*mesh, CrowdSettings(state));
    Formation f(n);
    std::vector<int> slots;
    for (int i = 0; i < n; ++i) slots.push_back(crowd.Add(f.Slot(i), phx::NavAgentParams{}));
    auto step = [&] {
        f.Advance();
        for (int i = 0; i < n; ++i) crowd.SetTarget(slots[static_cast<std::size_t>(i)], f.Slot(i));
        crowd.Update(kStep);
    };
    for (int i = 0; i < 100; ++i) step();  // past the first path requests
    const auto requests0 = crowd.pathRequests();
    const auto moves0 = crowd.corridorMoves();
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) step();
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs/step"] = static_cast<double>(phx::bench::AllocationCount() - allocs0) / steps;
    state.counters["requests/step"] = static_cast<double>(crowd.pathRequests() - requests0) / steps;
    state.counters["moves/step"] = static_cast<double>(crowd.corridorMoves() - moves0) / steps;
}
BENCHMARK(BM_NavCrowdStep)
    ->ArgsProduct({{100, 500, 1000, 2000}, {0}, {0}})
    ->Args({1000, static_cast<int>(phx::NavAvoidance::Low), 0})
    ->Args({1000, 0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_NavigationStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    phx::Engine engine;
    engine.SetHeadlessFrameTime(kStep);
    phx::Navigation* nav = phx::Navigation::Of(engine);
    if (!nav) {
        state.SkipWithError("no navigation service");
        return;
    }
    Formation f(n);
    std::vector<phx::NavigationAgent*> agents;
    engine.Build([&] {
        auto& ground = engine.CreateObject("Track");
        ground.SetPosition(Vec3(0.0f, -0.5f, kStripLength * 0.5f));
        ground.AddComponent<phx::NavigationSurface>().size = Vec3(kStripWidth, 1.0f, kStripLength);
        for (int i = 0; i < n; ++i) {
            auto& o = engine.CreateObject("Soldier");
            o.SetPosition(f.Slot(i));
            agents.push_back(&o.AddComponent<phx::NavigationAgent>());
        }
    });
    float sum = 0.0f;
    auto step = [&] {
        // As the soldiers do every physics step: a new slot, then the distance left to it.
        f.Advance();
        for (int i = 0; i < n; ++i) {
            phx::NavigationAgent* a = agents[static_cast<std::size_t>(i)];
            a->SetDestination(f.Slot(i));
            sum += a->remainingDistance();
        }
        nav->FrameMove(kStep);
    };
    for (int i = 0; i < 100; ++i) step();
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) step();
    state.counters["allocs/step"] =
        static_cast<double>(phx::bench::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NavigationStep)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
