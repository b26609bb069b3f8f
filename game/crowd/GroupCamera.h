#pragma once
// The fight camera: follows the crowd group's average-position marker in height and depth, at a
// fixed sideways position.

#include "platform/core/engine.h"

class GroupCamera : public phx::Component {
public:
    phx::Vec3 offsetPos{0.0f};
    phx::ObjectRef AveragePos;
    phx::Vec3 desiredPosition{0.0f};
    phx::Vec3 tempPosition{0.0f};
    float lerpSpeed = 15.0f;

    static constexpr float kFixedX = 5.0f;

    void SetAveragePos(phx::ObjectRef target) { AveragePos = target; }
    void Disconnect() { gameObject().Detach(true); }
    void LateUpdate() override;
};
