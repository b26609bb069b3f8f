/*
 * Passes the game's OnLevelCompleted on to the wired event of the same name, while the component
 * is enabled. Content can also call the LevelCompleted operation, which invokes the wired event
 * without a win.
 */
#include "game/flow/LevelCompletedListener.h"

#include "game/flow/GameAction.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(LevelCompletedListener, [](auto& t) {
    t.Field("OnLevelCompleted", &LevelCompletedListener::OnLevelCompleted);
    t.Operation("LevelCompleted", &LevelCompletedListener::LevelCompleted);
});

void LevelCompletedListener::OnEnable() {
    GameAction::OnLevelCompleted.Subscribe(this, &LevelCompletedListener::LevelCompleted);
}

void LevelCompletedListener::OnDisable() {
    GameAction::OnLevelCompleted.Unsubscribe(this, &LevelCompletedListener::LevelCompleted);
}
