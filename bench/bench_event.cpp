// One raise of a multicast event to 100 subscribers: plain objects with one operation each
// (BM_EventRaise), and components, whose handles each raise checks (BM_EventRaiseComponents).

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Each benchmark subscribes 100 listeners once and times only the raises, then sums their hit
// counts so the handlers' work has a visible result; an item is one handler call, so 10 raises
// count as 1000 items.
struct Counter {
    long hits = 0;
    void Hear() { ++hits; }
};

void BM_EventRaise(benchmark::State& state) {
    std::vector<Counter> counters(100);
    phx::Event<> event;
    // Subscribers are registered by address, so the vector gets its full size first and must not
    // grow afterwards.
    for (Counter& c : counters) event.Subscribe(&c, &Counter::Hear);
    for (auto _ : state) {
        event.Raise();
        // Makes the compiler treat memory as read here, so the increments of one raise cannot be
        // merged with the next.
        benchmark::ClobberMemory();
    }
    long total = 0;
    for (const Counter& c : counters) total += c.hits;
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(counters.size()));
}
BENCHMARK(BM_EventRaise);

struct Ear : phx::Component {
    long hits = 0;
    void Hear() { ++hits; }
};

void BM_EventRaiseComponents(benchmark::State& state) {
    phx::Engine engine;
    std::vector<Ear*> ears;
    phx::Event<> event("Bench::OnHear");
    for (int i = 0; i < 100; ++i) {
        Ear& e = engine.CreateObject("ear").AddComponent<Ear>();
        event.Subscribe(&e, &Ear::Hear);
        ears.push_back(&e);
    }
    // Read after set-up, so creating and subscribing the components is left out: 50 allocations
    // over 100 raises would report 0.5.
    const auto allocs0 = phx::bench::AllocationCount();
    for (auto _ : state) {
        event.Raise();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/raise"] =
        static_cast<double>(phx::bench::AllocationCount() - allocs0) / static_cast<double>(state.iterations());
    long total = 0;
    for (const Ear* e : ears) total += e->hits;
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(ears.size()));
}
BENCHMARK(BM_EventRaiseComponents);

}  // namespace
