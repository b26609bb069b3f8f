#pragma once
// An authoring aid: puts its gate at a fraction of the level path's length, facing along the path,
// so the gate's right axis points to the right-hand side of the track as the crowd runs.
// UpdateGatePosition does nothing when the placer is off or the scene has no level path; a fraction
// outside 0..1 follows the path's own end rule, as the crowd's distances do.

#include "platform/core/engine.h"

class ActionGatePlacer : public phx::Component {
public:
    bool isActive = true;
    float percentPosition = 0.0f;

    void UpdateGatePosition();
};
