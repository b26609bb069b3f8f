#pragma once
// An arithmetic gate across the track: when the player's crowd passes it, the crowd's head-count
// becomes the result of one operation (a single gate) or of the half it passes (double gates).
//
// A caller may rely on:
// - The gate acts once. `used` is set before the crowd is changed, so nothing the change sets off (new
//   soldiers entering the volume, a second gate in the same step) can make it act again.
// - Only the crowd's anchor counts: a collider acts when the object it lies on, or its nearest ancestor,
//   carries the crowd controller and the collider lies on that object's own layer. Soldiers, enemies,
//   loose bodies and the anchor's scanners (children on other layers) pass and leave the gate ready.
// - Double gates: the half is the side of the gate's centre line on which the anchor stands (right
//   when exactly on it), not where the touching collider is.
// - The crowd gets the result clamped to [1, maxWarriors]; a crowd of no soldiers is not revived.
// - OnGateUsed is raised after the change with the half that was used (a single gate's own `side`).
// Must assume: the crowd controller keeps its own cap and clears equipment on every change, also
// when the count does not change.

#include "game/obstacles/GateData.h"
#include "platform/core/engine.h"

#include <array>

class FollowerBehaviour;

class ActionGate : public phx::Component {
public:
    int gatesAmount = 1;
    Side side = Side::Left;
    GateData gateData;
    GateData leftGate;
    GateData rightGate;
    int maxWarriors = 250;

    bool used = false;
    phx::Event<> OnGateUpdated{"ActionGate::OnGateUpdated"};
    phx::Event<Side> OnGateUsed{"ActionGate::OnGateUsed"};

    // The gate counts the authoring tool offers.
    static constexpr std::array<int, 2> GatesAmount{1, 2};

    bool IsSingle() const { return gatesAmount == 1; }
    const GateData& SelectGate(const phx::GameObject& target) const;
    // The crowd passes: what a trigger entry of the anchor does. Public for wiring and tests.
    void Pass(FollowerBehaviour& crowd);
    void GateChanged();

    void OnTriggerEnter(phx::Collider& other) override;
};
