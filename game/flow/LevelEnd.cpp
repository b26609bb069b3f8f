/*
 * Connects a level's end to content: a win is passed on to a wired event, and the castle doors'
 * animation reports back to the game. The animator controller built at start-up plays the fall
 * and, near its end, calls InvokeDoorsDestroyed, which raises OnDoorsDestroyed.
 */
#include "game/flow/LevelEnd.h"

#include "game/flow/GameAction.h"
#include "platform/animation.h"
#include "platform/registry.h"

PHX_REGISTER_COMPONENT(LevelCompletedListener, [](auto& t) {});
PHX_REGISTER_COMPONENT(CastleDoors,
                       [](auto& t) { t.Operation("InvokeDoorsDestroyed", &CastleDoors::InvokeDoorsDestroyed); });

void LevelCompletedListener::OnEnable() {
    GameAction::OnLevelCompleted.Subscribe(this, &LevelCompletedListener::LevelCompleted);
}

void LevelCompletedListener::OnDisable() {
    GameAction::OnLevelCompleted.Unsubscribe(this, &LevelCompletedListener::LevelCompleted);
}

void CastleDoors::InvokeDoorsDestroyed() { GameAction::OnDoorsDestroyed.Raise(); }

namespace {
const bool doorsController = [] {
    phx::AnimatorControllerBuilder b(CastleDoors::kAnimatorController);
    b.Trigger(CastleDoors::kFallTrigger);
    b.Clip("Closed", 1.0f, true).Clip("Falling", CastleDoors::kFallSeconds, false);
    // Placed at 95% of the fall, ahead of the exit at 1.0 below, so it comes while Falling is
    // still the current state.
    b.Moment(CastleDoors::kFallSeconds * 0.95f, "InvokeDoorsDestroyed", "CastleDoors");
    b.Clip("Down", 1.0f, true);
    b.State("Closed", "Closed").State("Falling", "Falling").State("Down", "Down").DefaultState("Closed");
    // The trigger leads out of Closed only and nothing leads out of Down, so doors that have
    // fallen stay down.
    b.Transition("Closed", "Falling").When(CastleDoors::kFallTrigger, phx::AnimatorConditionMode::If);
    b.Transition("Falling", "Down").ExitTime(1.0f);
    phx::RegisterAnimatorController(b.Build());
    return true;
}();
}  // namespace
