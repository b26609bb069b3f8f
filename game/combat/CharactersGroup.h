#pragma once
// A fighting unit: its member list, a marker at the members' average position, and the operations
// that act on all members at once (fights, equipment). Every group hears every death and drops the
// dead member.
//
// A caller may rely on: walks and counts skip members that are dying or gone, so a member leaves the
// count the moment its death begins (the list may still hold destroyed entries until the next
// refresh or fight). Equipment acts on every live member; weapon, range and health change only for
// members with a weapon rack, the switch before the health. GetCloseTargets lists each character
// near a point at most once, the struck one left out.
// `ClearEquipement` keeps the spelling the game has always used: content files and wired calls name it so.

#include "platform/core/engine.h"
#include "platform/core/types.h"

#include <vector>

class Character;
namespace phx {
class Collider;
}

class CharactersGroup : public phx::Component {
public:
    phx::Vec3 averagePosition{0.0f};
    phx::ObjectRef AveragedPos;
    std::vector<phx::Ref<Character>> Characters;

    static constexpr float kShieldsHealth = 100.0f;
    static constexpr float kSpearsHealth = 50.0f;
    static constexpr float kHammersHealth = 150.0f;

    // Members that still stand: present and not dying.
    int CharactersCount() const;

    void RefreshCharacters();
    void RefreshAveragePos();
    void StartFight(CharactersGroup& enemyGroup);
    // As StartFight, for a group that attacks without being fought back: its members give up a
    // target that runs farther than twice their proximity range.
    void StartChase(CharactersGroup& enemyGroup);
    void StopFight();

    void EquipShields(bool equip);
    void EquipSpears();
    void EquipHammers();
    // Takes every member's equipment away (a gate does this): shield down, back to fists.
    void ClearEquipement();

    // The characters whose colliders on `targetLayer` a sphere of `attackAreaRadius` touches as it
    // is swept straight up by that radius from `target`'s position, at most max(1, numberOfTargets)
    // colliders, each character once, `target` itself removed. Fills `out` (cleared first).
    void GetCloseTargets(const Character& target, float attackAreaRadius, int numberOfTargets,
                         phx::LayerMask targetLayer, std::vector<phx::Ref<Character>>& out);
    std::vector<phx::Ref<Character>> GetCloseTargets(const Character& target, float attackAreaRadius,
                                                     int numberOfTargets, phx::LayerMask targetLayer);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<Character*> found_;  // RefreshCharacters' scratch, kept so a death allocates nothing

    void OnCharacterKilled(Character& character);
    // The standing members' positions added up in list order into `sum`; how many there were.
    int SumStanding(phx::Vec3& sum) const;
    template <class F>
    void ForEachMember(F&& act);

    std::vector<phx::Collider*> hits;  // sweep results, sized for the largest area blow
};
