#pragma once
// Raises its object's virtual camera to priority 50 when the game announces a fight
// (GameAction::StartFighting). Nothing raises that event today, so the camera director does the
// switching; this stays for level data that names it.

#include "platform/core/engine.h"

class FightingCameraController : public phx::Component {
public:
    static constexpr int kFightPriority = 50;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStartFighting();
};
