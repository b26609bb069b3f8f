#pragma once
// Raises a wired event at a fixed interval for as long as its object lives: first initialDelay game
// seconds after its first frame, then every `interval` seconds. An interval of 0 or less raises once a
// frame; a positive interval shorter than the frames catches up at most kMaxRaisesPerUpdate times in
// one update and then goes on from now, so no interval can freeze the frame.

#include "platform/core/engine.h"
#include "platform/content/wired.h"

class TimedIntervalEventPlayer : public phx::Component {
public:
    float interval = 1.0f;
    float initialDelay = 0.0f;
    phx::WiredEvent<> eventToInvoke;

    void Start() override;
    void Update() override;

    static constexpr int kMaxRaisesPerUpdate = 8;

private:
    void RaiseEvent() { eventToInvoke.Invoke(); }
    double next = 0.0;
};
