/*
 * Draws unbiased integers by redrawing, and falls back to one process-wide stream when no engine
 * runs.
 */
#include "platform/core/random.h"

#include "platform/core/engine.h"

namespace phx {

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, since max - min can overflow int.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Reject the top sliver that would bias the modulo.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    // For span 10 the limit is 4294967289, so the six highest values are redrawn.
    std::uint32_t x;
    do {
        x = Next();
    } while (x > limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + x % span);
}

RandomStream& Random::ProcessStream() {
    // Built on first use, with the default seed.
    static RandomStream stream;
    return stream;
}

RandomStream& Random::Stream() {
    Engine* e = Engine::Current();
    return e ? e->random() : ProcessStream();
}

}  // namespace phx
