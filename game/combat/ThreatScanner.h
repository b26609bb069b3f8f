#pragma once
// A trigger volume that notices enemy groups. An enemy collider entering on a two-sided layer raises
// OnThreatFound_TwoSided with its group, once, and the scanner is engaged with that group until the
// group has no members left: then, at its next frame, it raises OnThreatDefeated and is free again.
// While engaged it ignores further two-sided entries. A collider on a one-sided layer raises
// OnThreatFound_OneSided with its group at every entry, engaged or not. A layer in both masks is
// two-sided only.
//
// When it is freed while another two-sided group with members already stands inside the volume,
// the scanner engages that group at once, as if it had just entered (otherwise a squad that walked
// in during a fight would never be fought).
//
// Assumes: the trigger collider is on the scanner's own object; the groups are found on the entering
// collider's object or its nearest ancestor.

#include "platform/core/engine.h"
#include "platform/core/types.h"
#include "platform/content/wired.h"

class CharactersGroup;

class ThreatScanner : public phx::Component {
public:
    phx::LayerMask TwoSidedFightLayer = 0;
    phx::LayerMask OneSidedFightLayer = 0;
    phx::WiredEvent<CharactersGroup&> OnThreatFound_TwoSided;
    phx::WiredEvent<CharactersGroup&> OnThreatFound_OneSided;
    phx::WiredEvent<> OnThreatDefeated;
    phx::Ref<CharactersGroup> _currentThreat;

    void OnTriggerEnter(phx::Collider& other) override;
    void Update() override;

private:
    void EngageOneInside();
};
