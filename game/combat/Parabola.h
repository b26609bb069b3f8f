#pragma once
// The arc of a thrown or shot thing between two points: a point of the arc at progress t, bulging by
// `height` at t = 0.5 perpendicular to the line between the ends, upward. Ends nearly level (within
// 0.1 in height) bulge straight up; ends straight above each other give the straight line. t is not
// clamped: beyond 1 the curve goes on past the end. The result depends on the arguments alone; the
// vector fields hold the last call's intermediate values and nothing reads them.

#include "platform/core/types.h"

class Parabola {
public:
    phx::Vec3 travelDirection{0.0f};
    phx::Vec3 result{0.0f};
    phx::Vec3 levelDirection{0.0f};
    phx::Vec3 right{0.0f};
    phx::Vec3 up{0.0f};

    phx::Vec3 GetParabola(phx::Vec3 start, phx::Vec3 end, float height, float t);
};
