#pragma once
// A melee blow: fists, hammers and spears are sword sources with their own settings. A blow takes
// `damage` from the target, and, for an area weapon, from each neighbour its group finds around the
// target (CharactersGroup::GetCloseTargets). Shields do not stop melee blows.
//
// A struck character that belongs to no group is hurt alone, once.

#include "game/combat/IDamageSource.h"

class SwordDamageSource : public IDamageSource {
public:
    void ApplyDamage() override;

    void OnCreate() override;
};
