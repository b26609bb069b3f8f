#include "game/combat/WarriorBehaviour.h"

#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersGroup.h"
#include "platform/navigation.h"
#include "platform/registry.h"

PHX_REGISTER_COMPONENT(WarriorBehaviour, [](auto& t) {
    t.Field("attackRange", &WarriorBehaviour::attackRange);
    t.Operation("AttackFinished", &WarriorBehaviour::AttackFinished);
});

void WarriorBehaviour::OnCreate() { body = GetComponent<CharacterBody>(); }

CharactersGroup* WarriorBehaviour::EnemyGroup() const { return enemyGroup.get(); }

void WarriorBehaviour::SetAttack(bool attack, CharactersGroup* group) {
    canAttack = attack;
    enemyGroup = group;
    if (attack && body)
        if (phx::NavigationAgent* agent = body->NavigationAgent()) agent->SetEnabled(true);
}
