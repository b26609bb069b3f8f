#include "game/util/EngineExtensions.h"

bool EngineExtensions::Contains(phx::LayerMask mask, int layer) {
    // `& 31` is the modulo of a shift count: layer 33 tests bit 1, -1 tests bit 31.
    const phx::LayerMask bit = phx::LayerMask{1} << (static_cast<unsigned>(layer) & 31u);
    return mask == (mask | bit);
}
