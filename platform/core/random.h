#pragma once
// Random numbers, identical on every compiler: std::mt19937 is fully specified, and the range
// reduction below is ours (rejection sampling), unlike std::uniform_int_distribution whose output
// differs between standard libraries.
//
// Each engine owns a stream (Engine::random()), seeded from its configuration (EngineConfig::seed).
// An engine started without a seed goes on from the stream it was started beside (the running
// engine's, else the process's) and hands its state back when it ends, so a process that plays
// engine after engine draws one sequence. Random is the static front door: it draws from the running
// engine's stream, or from the process's when no engine runs.

#include <cstdint>
#include <random>

namespace phx {

class RandomStream {
public:
    explicit RandomStream(std::uint32_t seed = 5489u) : gen_(seed) {}
    void Seed(std::uint32_t seed) { gen_.seed(seed); }
    // Uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform float in [min, max).
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform float in [0, 1).
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    std::uint32_t Next() { return static_cast<std::uint32_t>(gen_()); }

private:
    std::mt19937 gen_;
};

class Random {
public:
    static void Seed(std::uint32_t seed) { Stream().Seed(seed); }
    static int Range(int min, int max) { return Stream().Range(min, max); }
    static float Range(float min, float max) { return Stream().Range(min, max); }
    static float Value() { return Stream().Value(); }
    static std::uint32_t Next() { return Stream().Next(); }
    // The running engine's stream, else the process's.
    static RandomStream& Stream();
    static RandomStream& ProcessStream();
};

}  // namespace phx
