#pragma once
// The finale of a won level: the finale camera starts riding its polyline, and every counted soldier
// of the crowd stops fighting and runs to the target point, pressed together (agent radius 0.01) at
// 1.2 x the crowd's speed. Each soldier's destination is set once; nothing resets it afterwards, since
// the crowd stops sending soldiers to their slots when the level is won.
//
// Red characters and soldiers that do not count for victory (not in the registry) are left alone.

#include "platform/core/engine.h"

class GuidewayWalker;

class GameCompletedSequence : public phx::Component {
public:
    float cameraSpeed = 1.0f;
    phx::Ref<GuidewayWalker> cameraWalker;
    phx::ObjectRef charactersTargetPoint;

    static constexpr float kFinaleAgentRadius = 0.01f;

    void PlaySequence();

    void OnEnable() override;
    void OnDisable() override;
};
