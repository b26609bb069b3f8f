#pragma once
// What a soldier hits with. A damage source holds the current target's health and deals one blow or
// shot when the attack animation reaches its hit moment; each weapon is a kind of it. The area
// fields serve the melee sources that also hurt the target's neighbours.
//
// A caller may rely on: SetTarget stores the target (none clears it) and a source with no target
// deals nothing. A target whose object has been destroyed counts as none.

#include "platform/core/engine.h"
#include "platform/core/types.h"

#include <vector>

class Health;
class Character;

class IDamageSource : public phx::Component {
public:
    phx::LayerMask enemyLayer = 0;
    float damage = 0.0f;
    bool isAreaOfEffect = false;
    int numberOfTargets = 1;
    float areaRadius = 0.0f;

    virtual void SetTarget(Health* newTarget);
    virtual void ApplyDamage() = 0;

    Health* Target() const;
    const std::vector<phx::Ref<Character>>& CloseTargets() const { return closeTargets; }

protected:
    phx::Ref<Health> target;
    std::vector<phx::Ref<Character>> closeTargets;
};
