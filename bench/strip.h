#pragma once
// The ground the physics, navigation and crowd benchmarks share: soldiers on a 10 x 300 strip,
// 0.02 s steps, running at 3 units/s. The physics and navigation benchmarks keep them in a block
// nine wide at 1 unit; the crowd benchmarks use the crowd's own ring formation.

namespace phx::bench {

inline constexpr float kStep = 0.02f;
inline constexpr float kStripWidth = 10.0f;
inline constexpr float kStripLength = 300.0f;
inline constexpr int kColumns = 9;
inline constexpr float kSpacing = 1.0f;
inline constexpr float kCrowdSpeed = 3.0f;

}  // namespace phx::bench
