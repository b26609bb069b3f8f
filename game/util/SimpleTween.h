#pragma once
// An authored float tween: from `from` to `to` over `time` game seconds, after `delay` (forward runs
// only), shaped by an easing curve, reporting every value through `update` and the end through
// `completed`. A run is a waiting routine on the component the caller names, so it stops (without
// `completed`, leaving isBusy set) when that component's object is deactivated or destroyed. A run
// started during another is not refused: both go on. The record must outlive its runs; in content it
// is a field of the component that runs it.

#include "game/util/Easings.h"

#include "platform/core/engine.h"
#include "platform/core/event.h"

class SimpleTween {
public:
    float time = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    float delay = 0.0f;
    Easings::Functions easeFunction = Easings::Functions::Linear;

    phx::Event<float> update{"SimpleTween::update"};
    phx::Event<> completed{"SimpleTween::completed"};
    bool isBusy = false;

    // Raise `update` with `from` (forward) or `to` (reverse) at once, then run on `behaviour`.
    void Start(phx::Component& behaviour);
    void StartReverse(phx::Component& behaviour);
    // Drops every subscriber of `update`; `completed` keeps its own.
    void ClearUpdateCallbacks() { update.Clear(); }

private:
    phx::Routine Forward(phx::Engine& engine);
    phx::Routine Reverse(phx::Engine& engine);
};
