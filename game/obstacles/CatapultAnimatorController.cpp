/*
 * Describes a two-state animation graph and registers it through a namespace-scope constant.
 */
#include "game/obstacles/CatapultAnimatorController.h"

using namespace phx;

AnimatorController CatapultAnimatorController() {
    AnimatorControllerBuilder b("Catapult");
    b.Trigger("Shoot");
    b.Clip("Idle", 1.0f, true).Clip("Shoot", 1.0f, false);
    b.State("Idle", "Idle").State("Shoot", "Shoot").DefaultState("Idle");
    b.Transition("Idle", "Shoot").When("Shoot", AnimatorConditionMode::If);
    // Unlike the way in, this transition has no condition, so a shot returns to Idle without
    // another trigger.
    b.Transition("Shoot", "Idle").ExitTime(1.0f);
    return b.Build();
}

namespace {
// The value itself is not read; the constant gives the registering lambda a place to run during
// static initialisation.
const bool kRegistered = [] {
    RegisterAnimatorController(CatapultAnimatorController());
    return true;
}();
}  // namespace
