#pragma once
// Flies its object along an arc from initialPosition to finalPosition in `time` game seconds, rising
// `height` above the straight line at mid-flight, and raises OnTargetReached once on arrival.
//
// A caller may rely on:
// - At the start the object is at initialPosition; after `time`/2 at the top of the arc; in the first
//   frame at or after `time` exactly at finalPosition (a long frame does not carry it past the end),
//   when OnTargetReached is raised, once. It stays there.
// - A flight time of 0 or less (or not a number) arrives at once, in the first frame: no division by
//   zero, no NaN positions.
// - The end points are copied at Initialize: moving the target later changes no flight under way.

#include "game/combat/Parabola.h"
#include "platform/core/engine.h"
#include "platform/content/wired.h"

class ProjectileMovement : public phx::Component {
public:
    Parabola parabola;
    phx::Vec3 initialPosition{0.0f};
    phx::Vec3 finalPosition{0.0f};
    float height = 0.0f;
    float time = 0.0f;
    double startTime = 0.0;
    phx::WiredEvent<> OnTargetReached;
    bool move = true;

    void Initialize(phx::Vec3 initial, phx::Vec3 final, float arcHeight, float flightTime);
    // The flight's progress now: 0 at the start, 1 (and beyond, unclamped) at and after arrival.
    float Progress() const;

    void Update() override;
};
