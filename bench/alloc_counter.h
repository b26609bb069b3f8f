#pragma once
// Heap allocations counted for benchmarks: every global operator new of the benchmark executable adds
// one. A hot path that allocates nothing per step shows a difference of 0 over its loop.

#include <cstdint>

namespace phx::bench {

std::uint64_t AllocationCount();

}  // namespace phx::bench
