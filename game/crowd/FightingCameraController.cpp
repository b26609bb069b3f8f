/*
 * While enabled, answers the start of a fight by giving the virtual camera on its own object the
 * fight priority; nothing here lowers it again, and without such a camera nothing happens.
 */
#include "game/crowd/FightingCameraController.h"

#include "game/flow/GameAction.h"
#include "platform/render/camera_rig.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(FightingCameraController, [](auto&) {});

void FightingCameraController::OnEnable() {
    GameAction::StartFighting.Subscribe(this, &FightingCameraController::OnStartFighting);
}

void FightingCameraController::OnDisable() {
    GameAction::StartFighting.Unsubscribe(this, &FightingCameraController::OnStartFighting);
}

void FightingCameraController::OnStartFighting() {
    if (phx::VirtualCamera* camera = GetComponent<phx::VirtualCamera>()) camera->SetPriority(kFightPriority);
}
