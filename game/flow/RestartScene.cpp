/*
 * Checks for R on every update and, when devMode allows, has the loading controller load its own
 * current scene.
 */
#include "game/flow/RestartScene.h"

#include "game/flow/LoadingCanvasController.h"
#include "platform/content/registry.h"
#include "platform/input/input.h"

PHX_REGISTER_COMPONENT(RestartScene, [](auto&) {});

void RestartScene::Update() {
    if (devMode && phx::Input::GetKeyDown(phx::Key::R))
        LoadingCanvasController::LoadScene(LoadingCanvasController::Current());
}
