#pragma once
// The work the engine floor is defined on, shared by the physics, navigation and crowd benchmarks:
// soldiers on a 10 x 300 strip, 0.02 s steps, a formation nine wide at 1 unit that runs at 3 units/s.

namespace phx::bench {

inline constexpr float kStep = 0.02f;
inline constexpr float kStripWidth = 10.0f;
inline constexpr float kStripLength = 300.0f;
inline constexpr int kColumns = 9;
inline constexpr float kSpacing = 1.0f;
inline constexpr float kCrowdSpeed = 3.0f;

}  // namespace phx::bench
