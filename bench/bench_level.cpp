// Whole levels: one played headless by the bot (how much faster than real time a level plays), and
// the load of the largest level file (read, build, bake the navigation mesh).

#include "app/BotPlayer.h"
#include "game/content/GameContent.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/content.h"
#include "platform/navigation/level_path.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// With `fresh` each play bakes its navigation mesh and builds its path as a process's first play of the
// level does; without, they are reused as by a bot worker playing its seeds, or a player's retry.
void BM_HeadlessLevel(benchmark::State& state) {
    phx::log::SetConsoleLevel(phx::log::Level::Error);
    const int level = static_cast<int>(state.range(0));
    const bool fresh = state.range(1) != 0;
    double game = 0.0, runs = 0.0;
    for (auto _ : state) {
        if (fresh) {
            phx::NavMesh::ForgetBakes();
            phx::LevelPath::ForgetShared();
        }
        const HeadlessRunResult r = PlayWithBot({level, 1, 0.5f, 300.0});
        game += r.seconds;
        runs += 1.0;
        benchmark::DoNotOptimize(r.soldiers);
    }
    // Game seconds played per second of the benchmark's own time.
    state.counters["game_s"] = benchmark::Counter(game / runs);
    state.counters["x_real_time"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel)
    ->ArgNames({"level", "fresh"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({30, 0})  // the largest level: the longest track, the most obstacles, crowds past 200
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The largest level file under content/levels.
std::string LargestLevel() {
    std::string best;
    std::uintmax_t size = 0;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(phx::Content::Root()) / "levels";
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json" && e.file_size() > size) {
            size = e.file_size();
            best = "levels/" + e.path().stem().string();
        }
    return best;
}

void BM_LoadLevel(benchmark::State& state) {
    phx::log::SetConsoleLevel(phx::log::Level::Error);
    GameContent::Install();
    const std::string level = LargestLevel();
    if (level.empty()) {
        state.SkipWithError("no level files");
        return;
    }
    state.SetLabel(level);
    for (auto _ : state) {
        state.PauseTiming();
        UserPreferences::ResetForNextEngine();
        phx::NavMesh::ForgetBakes();  // the bake and the path are measured, not their reuse
        phx::LevelPath::ForgetShared();
        auto engine = std::make_unique<phx::Engine>();
        state.ResumeTiming();
        engine->LoadSceneNow(level);
        if (phx::Navigation* nav = engine->system<phx::Navigation>()) nav->Bake();
        benchmark::DoNotOptimize(engine->activeScene());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

}  // namespace
