/*
 * Turns colliders entering a trigger volume into fight events, holding at most one two-sided
 * opponent at a time. OnTriggerEnter stores the engaged group in _currentThreat, and Update polls
 * its member count until that reaches zero. EngageOneInside then searches what already overlaps
 * the volume, since those colliders raise no new entry.
 */
#include "game/combat/ThreatScanner.h"

#include "game/combat/CharactersGroup.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <array>

PHX_REGISTER_COMPONENT(ThreatScanner, [](auto& t) {
    t.LayerMaskField("TwoSidedFightLayer", &ThreatScanner::TwoSidedFightLayer);
    t.LayerMaskField("OneSidedFightLayer", &ThreatScanner::OneSidedFightLayer);
    t.Field("OnThreatFound_TwoSided", &ThreatScanner::OnThreatFound_TwoSided);
    t.Field("OnThreatFound_OneSided", &ThreatScanner::OnThreatFound_OneSided);
    t.Field("OnThreatDefeated", &ThreatScanner::OnThreatDefeated);
});

namespace {
bool InMask(phx::LayerMask mask, int layer) { return (mask & phx::LayerBit(layer)) != 0; }
}  // namespace

void ThreatScanner::OnTriggerEnter(phx::Collider& other) {
    const int layer = other.gameObject().layer();
    if (InMask(TwoSidedFightLayer, layer)) {
        // Soldiers of a squad enter one by one: of three, the first engages the group and the
        // other two stop here.
        if (_currentThreat) return;
        CharactersGroup* group = other.gameObject().GetComponentInParent<CharactersGroup>();
        if (!group) return;
        OnThreatFound_TwoSided.Invoke(*group);
        _currentThreat = group;
    } else if (InMask(OneSidedFightLayer, layer)) {
        if (CharactersGroup* group = other.gameObject().GetComponentInParent<CharactersGroup>())
            OnThreatFound_OneSided.Invoke(*group);
    }
}

void ThreatScanner::Update() {
    CharactersGroup* threat = _currentThreat.get();
    if (!threat || threat->CharactersCount() > 0) return;
    // Defeat is raised before the next engagement, so a listener that stops the fight cannot stop
    // the new one. The field is cleared in between because EngageOneInside returns while it is
    // set.
    OnThreatDefeated.Invoke();
    _currentThreat = nullptr;
    EngageOneInside();
}

void ThreatScanner::EngageOneInside() {
    phx::Physics* physics = engine().system<phx::Physics>();
    if (!physics || _currentThreat) return;
    std::array<phx::Collider*, 64> inside{};
    for (phx::Component* c : gameObject().components()) {
        auto* trigger = dynamic_cast<phx::Collider*>(c);
        if (!trigger || !trigger->isTrigger) continue;
        const int n = physics->TriggerContents(*trigger, inside);
        for (int i = 0; i < n; ++i) {
            phx::Collider& other = *inside[static_cast<std::size_t>(i)];
            if (!InMask(TwoSidedFightLayer, other.gameObject().layer())) continue;
            CharactersGroup* group = other.gameObject().GetComponentInParent<CharactersGroup>();
            // An emptied group may still have colliders inside; engaging it would only raise
            // another defeat at the next Update.
            if (!group || group->CharactersCount() <= 0) continue;
            OnThreatFound_TwoSided.Invoke(*group);
            _currentThreat = group;
            return;
        }
    }
}
