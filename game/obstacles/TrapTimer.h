#pragma once
// An on/off cycle for traps: after StartTimer and initialDelay game seconds, OnTrapEnabled at once,
// OnTrapDisabled enableTime later, OnTrapEnabled again disableTime after that, and so on until
// StopTimer.
//
// A caller may rely on:
// - StartTimer while running and StopTimer while stopped do nothing. StopTimer also cancels a start
//   still waiting out its initial delay; what the timer drives stays in the phase it stopped in and
//   no event is raised. A later StartTimer waits initialDelay again and begins with the enabled phase.
// - Phases of 0 length switch at the same moment: enableTime 0 raises enabled then disabled together.
// - However short the phases (0, negative, 1e-10 s), one update raises a bounded number of events:
//   a cycle of no length runs once per frame, and a timer that falls further behind than a few cycles
//   drops the backlog and goes on from now. Nothing freezes the frame.
// - Events are raised in the frame's update, on game time.
// Must assume: handlers may stop or restart the timer; the cycle honours that at once.

#include "platform/core/engine.h"
#include "platform/content/wired.h"

#include <cstdint>

class TrapTimer : public phx::Component {
public:
    phx::WiredEvent<> OnTrapEnabled;
    phx::WiredEvent<> OnTrapDisabled;
    float initialDelay = 0.0f;
    float enableTime = 0.0f;
    float disableTime = 0.0f;
    bool enableOnStart = true;

    bool isPlaying() const { return playing; }
    bool isEnabledPhase() const { return cycling && enabledPhase; }

    void StartTimer();
    void StopTimer();

    void Start() override;
    void Update() override;

    // Phase changes one update may make before the backlog is dropped.
    static constexpr int kMaxChangesPerUpdate = 8;

private:
    void StartSequence();
    void Advance(double now);
    double PhaseLength(bool enabled) const;

    bool playing = false;
    bool cycling = false;
    bool enabledPhase = false;
    double nextChange = 0.0;
    std::uint64_t serial = 0;  // bumped by every start and stop, so a handler's restart ends a stale loop
};
