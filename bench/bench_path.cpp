// Closest point on a level-sized path: the crowd, both cameras and the progress bar ask every frame.
#include "platform/navigation/path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// 40 authored points winding over a 300-unit path, with some height.
phx::SmoothPath LevelPath() {
    std::vector<phx::Vec3> pts;
    for (int i = 0; i < 40; ++i) {
        const float z = 7.5f * static_cast<float>(i);
        pts.push_back({6.0f * std::sin(0.35f * static_cast<float>(i)), 0.5f * std::sin(0.2f * z), z});
    }
    phx::SmoothPath path(pts, false);
    const float scale = 300.0f / path.length();  // the shape scales with its points, and so does its length
    for (auto& p : pts) p *= scale;
    return phx::SmoothPath(pts, false);
}

void BM_PathClosestPoint(benchmark::State& state) {
    const phx::SmoothPath path = LevelPath();
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> along(0.0f, path.length()), side(-5.0f, 5.0f), up(0.0f, 2.0f);
    std::vector<phx::Vec3> queries;
    for (int i = 0; i < 4096; ++i) {
        const auto f = path.FrameAtDistance(along(rng));
        queries.push_back(f.point + side(rng) * f.normal + phx::Vec3(0.0f, up(rng), 0.0f));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto c = path.FindClosest(queries[i]);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & 4095;
    }
    state.counters["length"] = path.length();
    state.counters["samples"] = static_cast<double>(path.sampleCount());
}
BENCHMARK(BM_PathClosestPoint);

void BM_PathPointAtDistance(benchmark::State& state) {
    const phx::SmoothPath path = LevelPath();
    float d = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.FrameAtDistance(d));
        d += 0.731f;
        if (d > path.length()) d -= path.length();
    }
}
BENCHMARK(BM_PathPointAtDistance);

}  // namespace

namespace {
// Building happens once per level load; the grid in front of the closest-point search is most of it.
void BM_PathBuild(benchmark::State& state) {
    const phx::SmoothPath reference = LevelPath();
    const std::vector<phx::Vec3> pts = reference.controlPoints();
    for (auto _ : state) {
        phx::SmoothPath path(pts, false);
        benchmark::DoNotOptimize(path.length());
    }
}
BENCHMARK(BM_PathBuild)->Unit(benchmark::kMillisecond);
}  // namespace
