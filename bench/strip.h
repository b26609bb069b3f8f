#pragma once
// The ground the physics, navigation and crowd benchmarks share: soldiers on a 10 x 300 strip,
// 0.02 s steps, running at 3 units/s. The physics and navigation benchmarks keep them in a block
// nine wide at 1 unit; the crowd benchmarks use the crowd's own ring formation.

#include <cstddef>
#include <cstdint>

namespace benchmark {
class State;
}

namespace phx {
class Engine;
}

namespace phx::bench {

inline constexpr float kStep = 0.02f;
inline constexpr float kStripWidth = 10.0f;
inline constexpr float kStripLength = 300.0f;
inline constexpr int kColumns = 9;
inline constexpr float kSpacing = 1.0f;
inline constexpr float kCrowdSpeed = 3.0f;

// The strip (kStripLength long unless told), its walkable surface and floor, and ten trigger volumes
// across its first 300 units.
void BuildStrip(phx::Engine& e, float length = kStripLength);
// The bytes the process's heap holds now (glibc's count: every library's allocations, not only ours).
std::size_t HeapInUse();
// The heap allocations per iteration since `allocs0`, as the counter "allocs/step".
void ReportAllocations(benchmark::State& state, std::uint64_t allocs0);

}  // namespace phx::bench
