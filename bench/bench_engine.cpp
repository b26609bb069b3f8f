// The engine core's own costs as counts grow; each is linear in its count.
//
// BM_RepeatingCalls/N        one frame of N components, each with a call repeating every frame.
// BM_DestroyWithRoutines/N   destroying N objects that each have a waiting routine and a pending
//                            delayed call, through the end of the frame that frees them.
// BM_RoutineRunning/N        asking whether each of N waiting routines still runs.

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace phx;

struct Ticker : Component {
    long ticks = 0;
    void Tick() { ++ticks; }
    Routine Wait() {
        for (;;) co_await WaitSeconds{1000.0f};
    }
};

void BM_RepeatingCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < n; ++i) {
        auto& t = e.CreateObject("ticker").AddComponent<Ticker>();
        t.InvokeRepeating(&Ticker::Tick, 0.0f, e.headlessFrameTime());
        tickers.push_back(&t);
    }
    e.StepFrames(2);
    const auto allocs0 = bench::AllocationCount();
    for (auto _ : state) e.StepFrames(1);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
    long total = 0;
    for (const Ticker* t : tickers) total += t->ticks;
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RepeatingCalls)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_DestroyWithRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    std::vector<GameObject*> objects;
    for (auto _ : state) {
        state.PauseTiming();
        objects.clear();
        for (int i = 0; i < n; ++i) {
            GameObject& o = e.CreateObject("doomed");
            auto& t = o.AddComponent<Ticker>();
            t.StartRoutine(t.Wait());
            t.Invoke(&Ticker::Tick, 1000.0f);
            objects.push_back(&o);
        }
        state.ResumeTiming();
        for (GameObject* o : objects) e.Destroy(*o);
        e.StepFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyWithRoutines)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_RoutineRunning(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine e;
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < n; ++i) {
        auto& t = e.CreateObject("waiter").AddComponent<Ticker>();
        handles.push_back(t.StartRoutine(t.Wait()));
    }
    for (auto _ : state) {
        int running = 0;
        for (const RoutineHandle& h : handles) running += h.Running() ? 1 : 0;
        benchmark::DoNotOptimize(running);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineRunning)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000);

}  // namespace
