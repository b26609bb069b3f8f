/*
 * Runs the tween as a coroutine: the starting value is raised at once, then an eased value each
 * frame until `time` has passed, then the exact end value and `completed`.
 */
#include "game/util/SimpleTween.h"

void SimpleTween::Start(phx::Component& behaviour) {
    update.Raise(from);
    behaviour.StartRoutine(Forward(behaviour.engine()));
}

void SimpleTween::StartReverse(phx::Component& behaviour) {
    update.Raise(to);
    behaviour.StartRoutine(Reverse(behaviour.engine()));
}

phx::Routine SimpleTween::Forward(phx::Engine& engine) {
    isBusy = true;
    float t = 0.0f;
    while (t < delay) {
        co_await phx::NextFrame{};
        t += engine.clock().deltaTime;
    }
    // Starts again from zero, so the time by which the last frame overran the delay is not carried
    // into the tween.
    t = 0.0f;
    while (t < time) {
        update.Raise(from + Easings::Interpolate(t / time, easeFunction) * (to - from));
        co_await phx::NextFrame{};
        t += engine.clock().deltaTime;
    }
    update.Raise(to);
    completed.Raise();
    isBusy = false;
}

// Mirrors the value, not the time: the same curve applied to the distance still to go.
phx::Routine SimpleTween::Reverse(phx::Engine& engine) {
    isBusy = true;
    float t = 0.0f;
    while (t < time) {
        // With from 0, to 10 and a curve value of 0.25, this raises 7.5.
        update.Raise(from + (1.0f - Easings::Interpolate(t / time, easeFunction)) * (to - from));
        co_await phx::NextFrame{};
        t += engine.clock().deltaTime;
    }
    update.Raise(from);
    completed.Raise();
    isBusy = false;
}
