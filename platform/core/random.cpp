#include "platform/core/random.h"

#include <random>

namespace phx {
namespace {
std::mt19937& Generator() {
    static std::mt19937 gen(5489u);
    return gen;
}
}  // namespace

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

std::uint32_t Random::Next() { return static_cast<std::uint32_t>(Generator()()); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Reject the top sliver that would bias the modulo.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    std::uint32_t x;
    do {
        x = Next();
    } while (x > limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + x % span);
}

float Random::Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace phx
