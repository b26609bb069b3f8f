// The cost of a fight per physics step, against the engine floor at the same number of soldiers.
//
// BM_Fight/N  N Blue soldiers against N Red, from the content files' templates, on the floor's
//             strip: each Blue soldier stands a unit from a Red one, in rows nine wide, so from the
//             first steps every soldier has a target, strikes, takes blows and, its hit points drawn
//             between 20 and 1500, dies and is removed at its own time: deaths go on through the
//             measurement, which covers a fixed 3 s of the fight (150 steps) after 2 s of it, while
//             most still stand. One physics step and one frame per iteration; heap allocations
//             counted per step once the fight has started. Compare with BM_EngineFloor/2N in the
//             same (interleaved) run, with the options on one line:
//               phalanx_bench --benchmark_filter='BM_Fight|BM_EngineFloor/'
//                             --benchmark_enable_random_interleaving=true --benchmark_repetitions=5

#include "bench/alloc_counter.h"
#include "bench/strip.h"
#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/content/GameContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

#include <benchmark/benchmark.h>

namespace {

using phx::Vec3;
using namespace phx::bench;

// Past the first path requests: every soldier has found its foe and struck it.
constexpr int kWarmUpSteps = 100;
constexpr int kMeasuredSteps = 150;

void BM_Fight(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    GameContent::Install();
    UserPreferences::ResetForNextEngine();
    phx::Random::Seed(11);
    {
        phx::Engine engine;
        engine.SetHeadlessFrameTime(kStep);
        CharactersSpawner* blue = nullptr;
        CharactersSpawner* red = nullptr;
        engine.Build([&] {
            BuildStrip(engine);
            engine.CreateObject("Registry").AddComponent<CharactersContainer>();
            blue = &engine.CreateObject("Blue").AddComponent<CharactersSpawner>();
            blue->characterTemplate = phx::Content::LoadTemplate("templates/soldier-blue");
            red = &engine.CreateObject("Red").AddComponent<CharactersSpawner>();
            red->characterTemplate = phx::Content::LoadTemplate("templates/soldier-red");
        });
        blue->Spawn(n, -1.0f);
        red->Spawn(n, -1.0f);
        const auto& blues = blue->SpawnedCharacters();
        const auto& reds = red->SpawnedCharacters();
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i % kColumns - kColumns / 2) * kSpacing;
            const float z = 5.0f + static_cast<float>(i / kColumns) * 2.0f * kSpacing;
            blues[static_cast<std::size_t>(i)]->gameObject().SetPosition(Vec3(x, 0.0f, z));
            reds[static_cast<std::size_t>(i)]->gameObject().SetPosition(Vec3(x, 0.0f, z + kSpacing));
            for (Character* c : {blues[static_cast<std::size_t>(i)].get(), reds[static_cast<std::size_t>(i)].get()})
                c->GetHealth()->InitializeHealth(phx::Random::Range(20.0f, 1500.0f));
        }
        engine.StepFrames(1);
        blue->group()->StartFight(*red->group());
        red->group()->StartFight(*blue->group());
        for (int i = 0; i < kWarmUpSteps; ++i) engine.RunFrame(kStep);
        const int before = blue->Spawned() + red->Spawned();
        const auto allocs0 = AllocationCount();
        for (auto _ : state) engine.RunFrame(kStep);
        ReportAllocations(state, allocs0);
        state.counters["deaths/step"] =
            static_cast<double>(before - blue->Spawned() - red->Spawned()) / static_cast<double>(state.iterations());
        state.counters["standing"] = static_cast<double>(blue->Spawned() + red->Spawned());
    }
    UserPreferences::ResetForNextEngine();
}
BENCHMARK(BM_Fight)->Arg(100)->Arg(250)->Arg(500)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond);

}  // namespace
