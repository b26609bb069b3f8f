/*
 * Start sets the first due time, and Update raises the event for each due time that has passed, up
 * to a budget.
 */
#include "game/obstacles/TimedIntervalEventPlayer.h"

// A due time, moved on by the interval at each raise, so raises keep exact time across frames.

#include "platform/content/registry.h"

#include <algorithm>
#include <cmath>

PHX_REGISTER_COMPONENT(TimedIntervalEventPlayer, [](auto& t) {
    t.Field("interval", &TimedIntervalEventPlayer::interval);
    t.Field("initialDelay", &TimedIntervalEventPlayer::initialDelay);
    t.Field("eventToInvoke", &TimedIntervalEventPlayer::eventToInvoke);
});

void TimedIntervalEventPlayer::Start() {
    next = engine().clock().time + (std::isfinite(initialDelay) ? std::max(initialDelay, 0.0f) : 0.0f);
}

void TimedIntervalEventPlayer::Update() {
    const double now = engine().clock().time;
    if (next > now) return;
    // The negated comparison also catches NaN, which would otherwise make next NaN and end all
    // raises.
    if (!(interval > 0.0f) || !std::isfinite(interval)) {
        next = now;
        RaiseEvent();
        return;
    }
    for (int budget = kMaxRaisesPerUpdate; next <= now && budget > 0; --budget) {
        next += interval;
        RaiseEvent();
    }
    // With interval 0.01, next 0 and now 0.1, eight raises bring next to 0.08, so it restarts at
    // 0.11.
    if (next <= now) next = now + interval;
}
