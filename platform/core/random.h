#pragma once
// The shared random generator. One process-wide stream, seedable, identical on every compiler:
// std::mt19937 is fully specified, and the range reduction below is ours (rejection sampling),
// unlike std::uniform_int_distribution whose output differs between standard libraries.

#include <cstdint>

namespace phx {

class Random {
public:
    static void Seed(std::uint32_t seed);
    // Uniform integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [min, max).
    static float Range(float min, float max);
    // Uniform float in [0, 1).
    static float Value();
    static std::uint32_t Next();
};

}  // namespace phx
