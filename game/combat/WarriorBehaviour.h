#pragma once
// A soldier's fight state: whether its group lets it attack, and which group it fights.

#include "platform/engine.h"

class CharactersGroup;
class CharacterBody;

class WarriorBehaviour : public phx::Component {
public:
    float attackRange = 1.0f;

    void SetAttack(bool canAttack, CharactersGroup* enemyGroup);
    bool CanAttack() const { return canAttack; }
    CharactersGroup* EnemyGroup() const;
    bool IsAttacking() const { return isAttacking; }
    // The attack animation's end: ready for the next attack.
    void AttackFinished() { isAttacking = false; }

    void OnCreate() override;

private:
    phx::Ref<CharacterBody> body;
    phx::Ref<CharactersGroup> enemyGroup;
    bool canAttack = false;
    bool isAttacking = false;
};
