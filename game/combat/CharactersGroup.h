#pragma once
// A fighting unit: its member list, a marker at the members' average position, and the operations
// that act on all members at once. Every group hears every death and drops the dead member.

#include "platform/engine.h"
#include "platform/types.h"

#include <vector>

class Character;

class CharactersGroup : public phx::Component {
public:
    phx::Vec3 averagePosition{0.0f};
    phx::ObjectRef AveragedPos;
    std::vector<phx::Ref<Character>> Characters;

    int CharactersCount() const { return static_cast<int>(Characters.size()); }

    void RefreshCharacters();
    void RefreshAveragePos();
    void StartFight(CharactersGroup& enemyGroup);
    void StopFight();
    // Takes every member's equipment away (a gate does this): shields down.
    void ClearEquipement();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnCharacterKilled(Character& character);
};
