#include "game/obstacles/TrapTimer.h"

// The cycle is two phases with a due time for the next change, advanced in Update against game time.
// Each change adds its phase's length to the due time, so cycles keep exact time however the frames
// fall. A budget of changes per update bounds the work: when a cycle has no length (both phases 0 or
// less) one cycle runs per update, both events together; otherwise at most kMaxChangesPerUpdate changes run, and a
// timer still behind then goes on from the current time.

#include "platform/content/registry.h"

#include <cmath>

PHX_REGISTER_COMPONENT(TrapTimer, [](auto& t) {
    t.Field("initialDelay", &TrapTimer::initialDelay);
    t.Field("enableTime", &TrapTimer::enableTime);
    t.Field("disableTime", &TrapTimer::disableTime);
    t.Field("enableOnStart", &TrapTimer::enableOnStart);
    t.Field("OnTrapEnabled", &TrapTimer::OnTrapEnabled);
    t.Field("OnTrapDisabled", &TrapTimer::OnTrapDisabled);
    t.Operation("StartTimer", &TrapTimer::StartTimer);
    t.Operation("StopTimer", &TrapTimer::StopTimer);
});

double TrapTimer::PhaseLength(bool enabled) const {
    const float t = enabled ? enableTime : disableTime;
    return t > 0.0f && std::isfinite(t) ? t : 0.0;  // negative and NaN count as no length
}

void TrapTimer::Start() {
    if (enableOnStart) StartTimer();
}

void TrapTimer::StartTimer() {
    if (playing) return;
    playing = true;
    ++serial;
    Invoke(&TrapTimer::StartSequence, initialDelay);
}

void TrapTimer::StopTimer() {
    if (!playing) return;
    CancelInvoke(&TrapTimer::StartSequence);
    playing = false;
    cycling = false;
    ++serial;
}

void TrapTimer::StartSequence() {
    if (!playing) return;
    const double now = engine().clock().time;
    cycling = true;
    enabledPhase = true;
    nextChange = now + PhaseLength(true);
    const std::uint64_t mine = ++serial;
    OnTrapEnabled.Invoke();
    if (serial == mine) Advance(now);
}

void TrapTimer::Update() {
    if (cycling) Advance(engine().clock().time);
}

void TrapTimer::Advance(double now) {
    const std::uint64_t mine = serial;
    if (PhaseLength(true) + PhaseLength(false) <= 0.0) {
        // A cycle of no length: one a frame, both events at the same moment.
        if (!enabledPhase) {
            enabledPhase = true;
            OnTrapEnabled.Invoke();
            if (serial != mine) return;
        }
        enabledPhase = false;
        nextChange = now;
        OnTrapDisabled.Invoke();
        return;
    }
    int budget = kMaxChangesPerUpdate;
    while (serial == mine && nextChange <= now && budget-- > 0) {
        enabledPhase = !enabledPhase;
        nextChange += PhaseLength(enabledPhase);
        (enabledPhase ? OnTrapEnabled : OnTrapDisabled).Invoke();
    }
    // Too far behind to catch up: the current phase starts over from now.
    if (serial == mine && nextChange <= now) nextChange = now + PhaseLength(enabledPhase);
}
