#pragma once

#include "platform/core/types.h"

class Vec2Extension {
public:
    static phx::Vec2 ToVec2(phx::Vec3 v);  // (x, y)
    static phx::Vec3 ToVec3(phx::Vec2 v);  // (x, y, 0)
    // The direction's angle in degrees, counter-clockwise from the x axis, in -180..180.
    static float GetRotation(phx::Vec2 v);
};
