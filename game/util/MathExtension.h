#pragma once

#include "platform/core/types.h"

class MathExtension {
public:
    // Distance of `point` from the infinite line through `start` and `end`:
    // |(point - start) × (point - end)| / |end - start|. Callers keep start and end apart.
    static float PointToLineDistance(phx::Vec3 start, phx::Vec3 end, phx::Vec3 point);
};
