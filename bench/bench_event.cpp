// One raise of a multicast event to 100 subscribers (objects with one operation each).

#include "platform/event.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Counter {
    long hits = 0;
    void Hear() { ++hits; }
};

void BM_EventRaise(benchmark::State& state) {
    std::vector<Counter> counters(100);
    phx::Event<> event;
    for (Counter& c : counters) event.Subscribe(&c, &Counter::Hear);
    for (auto _ : state) {
        event.Raise();
        benchmark::ClobberMemory();
    }
    long total = 0;
    for (const Counter& c : counters) total += c.hits;
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(counters.size()));
}
BENCHMARK(BM_EventRaise);

}  // namespace
