/*
 * Boots the game: Start launches the publisher's kit and sets up the display, then a routine picks
 * the saved level from the catalogue and asks the loading canvas to switch to it.
 */
#include "game/flow/LoadingScene.h"

#include "game/flow/LevelsLibrary.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/registry.h"
#include "platform/core/log.h"
#include "platform/kits/publisher_kit.h"
#include "platform/render/display.h"

PHX_REGISTER_COMPONENT(LoadingScene, [](auto& t) { t.Field("levels", &LoadingScene::levels); });

void LoadingScene::Start() {
    phx::PublisherKit::Start();
    phx::Display::SetVSyncCount(0);
    phx::Display::SetTargetFrameRate(60);
    phx::Display::SetScreenSleepTimeout(phx::Display::kNeverSleep);
    StartRoutine(DelayedLevelStart());
}

phx::Routine LoadingScene::DelayedLevelStart() {
    // Lets the start-up scene finish its first frame before the switch is requested.
    co_await phx::WaitEndOfFrame{};
    UserPreferences* prefs = UserPreferences::instance();
    // Without a save the game begins at index 0, the first level.
    const int index = prefs ? prefs->playerData.levelId : 0;
    const LevelData* level = levels ? levels->GetLevel(index) : nullptr;
    // Reached when no catalogue is set or it is empty; the game then stays in this scene.
    if (!level) {
        phx::log::Error("The level catalogue has no level to start");
        co_return;
    }
    LoadingCanvasController::LoadSceneAsync(level->scene, phx::LoadSceneMode::Single);
}
