// BM_RenderFrame/N: one frame of N soldiers (half of each team, with blob shadows) on a road with its
// ground and sky, a hole, a fire wall's flames, castle towers and a zone pad, with two gate labels, drawn offscreen at
// 540 x 960 on whatever OpenGL the display offers (Mesa's llvmpipe under xvfb-run). Counters: draw calls per frame (all
// of them, and those of the soldiers' mesh), the CPU time filling the instance data, the CPU time of the frame (the GL
// calls as the driver takes them), and the heap allocations per frame. The iteration's own time waits for the GPU, so
// it is the whole frame.

#include "bench/alloc_counter.h"
#include "platform/navigation/level_path.h"
#include "platform/render/render.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/ui.h"
#include "platform/render/window.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

phx::Window* SharedWindow(std::string& error) {
    static std::unique_ptr<phx::Window> window = [&] {
        phx::WindowOptions o;
        o.hidden = true;
        o.width = 32;
        o.height = 32;
        return phx::Window::Open(o, error);
    }();
    return window.get();
}

void BM_RenderFrame(benchmark::State& state) {
    std::string error;
    if (!SharedWindow(error)) {
        state.SkipWithError(("needs a display (run under xvfb-run): " + error).c_str());
        return;
    }
    const int n = static_cast<int>(state.range(0));
    phx::Engine engine;
    phx::Renderer* renderer = phx::Renderer::Of(engine);
    if (!renderer->InitGraphics(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer->SetOffscreenOutput(540, 960);
    auto settings = std::make_shared<phx::RenderPipelineSettings>();
    settings->msaaSamples = static_cast<int>(state.range(1));
    phx::RenderPipeline::SetActive(settings);
    phx::GameObject& track = engine.CreateObject("Level Path");
    auto& path = track.AddComponent<phx::LevelPath>();
    path.points = {{0, 0, -10}, {0, 0, 40}, {6, 0, 80}};
    path.Rebuild();
    track.AddComponent<phx::PathRenderer>();
    phx::GameObject& cam = engine.CreateObject("Camera");
    cam.SetPose(phx::Vec3(0, 9, -14), phx::LookRotation(phx::Vec3(0, -9, 20)));
    cam.AddComponent<phx::Camera>();
    engine.CreateObject("Sun").AddComponent<phx::DirectionalLight>();
    const phx::MaterialAsset blue = phx::Materials::Solid("bench blue", phx::Color{0.2f, 0.4f, 1.0f, 1.0f});
    const phx::MaterialAsset red = phx::Materials::Solid("bench red", phx::Color{0.9f, 0.2f, 0.2f, 1.0f});
    for (int i = 0; i < n; ++i) {
        phx::GameObject& o = engine.CreateObject("Soldier");
        const bool enemy = i % 2 == 1;
        o.SetPosition(phx::Vec3(static_cast<float>(i % 20) * 0.6f - 6.0f, 0.0f,
                                static_cast<float>(i / 20) * 0.6f + (enemy ? 20.0f : 0.0f)));
        auto& r = o.AddComponent<phx::MeshRenderer>();
        r.mesh = phx::PrimitiveMesh::Figure;
        r.sharedMaterial = enemy ? red : blue;
        r.castShadow = true;
        r.pose = phx::Vec4(0.05f, 0.4f, 0.2f, 0.2f);
    }
    // The track's props as the levels have them: a hole (its pit opens the road), a fire wall's flames,
    // a castle's towers and roofs, a zone's pad.
    const phx::MaterialAsset stone = phx::Materials::Solid("bench stone", phx::Color{0.78f, 0.74f, 0.66f, 1.0f});
    const auto prop = [&](phx::PrimitiveMesh mesh, phx::Vec3 at, phx::Vec3 size) {
        phx::GameObject& o = engine.CreateObject("Prop");
        o.SetPosition(at);
        auto& r = o.AddComponent<phx::MeshRenderer>();
        r.mesh = mesh;
        r.size = size;
        r.sharedMaterial = stone;
    };
    prop(phx::PrimitiveMesh::Pit, phx::Vec3(-3, 0, 10), phx::Vec3(2.4f, 1.8f, 2.4f));
    for (int i = 0; i < 9; ++i)
        prop(phx::PrimitiveMesh::Cone, phx::Vec3(-3.2f + 0.8f * i, 0.15f, 16), phx::Vec3(0.9f, 2.0f, 0.9f));
    for (float x : {-8.5f, 8.5f}) {
        prop(phx::PrimitiveMesh::Cylinder, phx::Vec3(x, 0, 50), phx::Vec3(3.4f, 10, 3.4f));
        prop(phx::PrimitiveMesh::Cone, phx::Vec3(x, 10.9f, 50), phx::Vec3(4.2f, 3.6f, 4.2f));
    }
    prop(phx::PrimitiveMesh::Box, phx::Vec3(0, 0.07f, 24), phx::Vec3(14, 0.14f, 2.2f));
    for (const char* text : {"\u00D72", "+10"}) {
        phx::GameObject& o = engine.CreateObject("Label");
        o.SetPosition(phx::Vec3(text[0] == '+' ? 3.0f : -3.0f, 2.0f, 12.0f));
        o.AddComponent<phx::TextLabel3D>().text = text;
    }
    renderer->DrawFrame();  // the lists and buffers grow once
    renderer->WaitForGpu();
    double fill = 0.0, cpu = 0.0;
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        const auto before = phx::bench::AllocationCount();
        renderer->DrawFrame();
        allocs += phx::bench::AllocationCount() - before;
        renderer->WaitForGpu();
        fill += renderer->stats().fillMs;
        cpu += renderer->stats().frameMs;
    }
    const auto iterations = static_cast<double>(state.iterations());
    const phx::RenderStats& s = renderer->stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["soldier_calls"] = s.callsPerMesh[static_cast<int>(phx::PrimitiveMesh::Figure)];
    state.counters["fill_ms"] = fill / iterations;
    state.counters["cpu_frame_ms"] = cpu / iterations;
    state.counters["allocs/frame"] = static_cast<double>(allocs) / iterations;
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"soldiers", "msaa"})
    ->ArgsProduct({{100, 1000, 2000}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
