#pragma once
// A short shake of the camera it sits on: at a cannon blast near the crowd and when the castle doors
// fall. The shake moves the camera by at most `amplitude` world units across and up, fading to
// nothing over `seconds`; with amplitude 0 (the default: levels built in code and tests) nothing moves.
// The motion is sums of sines of game time, so the same run shakes the same way.
// Assumes: on the camera's object after whatever places the camera each late frame (CameraDirector),
// which sets the pose afresh, so an offset never builds up.

#include "platform/core/engine.h"

class FollowerBehaviour;

class CameraShake : public phx::Component {
public:
    float amplitude = 0.0f;
    float seconds = 0.35f;
    float blastDistance = 15.0f;  // blasts farther from the crowd do not shake

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void Shake(float strength = 1.0f);
    bool shaking() const { return until_ > 0.0; }

private:
    void Blast(phx::Vec3 at);
    void DoorsDown() { Shake(1.0f); }

    phx::Ref<FollowerBehaviour> crowd_;
    double until_ = -1.0;
    float strength_ = 0.0f;
};
