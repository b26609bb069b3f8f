#pragma once
// Before its first frame, snaps its object onto the ground below it: a ray from 0.2 above the object
// (along its own up) down to 5 units, against groundLayer. On a hit the object stands on the surface,
// its up along the surface normal, 0.01 above it; with no ground within reach the object is removed.

#include "platform/core/engine.h"
#include "platform/core/types.h"

class PlaceOnGround : public phx::Component {
public:
    phx::LayerMask groundLayer = 0xFFFFFFFFu;

    void Place();
    void Start() override { Place(); }

    static constexpr float kLift = 0.2f;
    static constexpr float kReach = 5.0f;
    static constexpr float kClearance = 0.01f;
};
