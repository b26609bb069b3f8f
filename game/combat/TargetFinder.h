#pragma once
// Chooses a soldier's targets. Inside a fight it spreads the attackers over the enemy group: the
// first member nobody has claimed yet, in list order, is claimed and returned; once every member is
// claimed, any member at random. Claims are cleared only by the claimed character's own group when
// its fight stops. Out of a fight it offers a search by proximity: a random enemy collider within
// overlapRange, else the nearest living enemy of the registry anywhere (logged "GETTING CLOSEST").
//
// Dying and destroyed members are never chosen from a group. The proximity pick does not look at
// death; the nearest search skips the dead.

#include "game/combat/ICharacter.h"
#include "platform/core/engine.h"
#include "platform/core/types.h"

#include <vector>

class Character;
class CharactersGroup;
class CharactersContainer;

class TargetFinder : public phx::Component {
public:
    phx::LayerMask enemiesLayer = 0;
    float overlapRange = 10.0f;

    Character* FindTargetFromGroup(CharactersGroup* group);
    Character* FindTarget();
    // The nearest of `candidates` (by their own ICharacter, or their object's or nearest ancestor's)
    // that is not dead; none when every one is skipped. Equal distances keep the earlier.
    template <class C>
    Character* GetClosest(const std::vector<C>& candidates) const;

    void OnCreate() override;

private:
    phx::Ref<Character> _character;
    phx::Ref<CharactersContainer> _charactersContainer;
};
