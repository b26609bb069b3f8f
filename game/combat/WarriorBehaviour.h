#pragma once
// A soldier's fight: while its group lets it attack, it picks a target in the enemy group, walks to
// it, and strikes when the target is strictly nearer than attackRange: it stops, faces the target and
// fires the attack animation, whose hit moment deals the blow (Character::ApplyDamage) and whose end
// moment (AttackFinished) frees it for the next attack. A target found in one step is struck at the
// earliest in the next.
//
// A caller may rely on:
// - A target is held until its object is destroyed, not until it dies; stopping a fight keeps it.
// - An attack whose end moment never comes (animator off or stopped, no attack state for the weapon,
//   the clip cut short) ends anyway once the attack clip's length and a margin have passed.
// - With no target to be found the warrior stands. After BlockAttack it does nothing, for good.
// - With a chase limit set (a one-sided attack), a target farther away than it is given up and the
//   warrior stops fighting.

#include "game/combat/CharacterEvents.h"
#include "platform/core/engine.h"

class Character;
class CharactersGroup;
class CharacterBody;
class CharacterAnimator;
class TargetFinder;

class WarriorBehaviour : public phx::Component {
    // What every step reads first (its way out while there is no fight), in the cache line after
    // the component's own.
    bool canAttack = false;
    bool isAttacking = false;
    bool isBlocked = false;

public:
    float attackRange = 1.0f;
    CharacterEvent OnTargetFound;
    float chaseLimit = 0.0f;  // 0: no limit

    // An attack clip's length when the animator cannot tell, and the wait past a clip's end.
    static constexpr float kDefaultAttackSeconds = 1.0f;
    static constexpr float kAttackMarginSeconds = 0.25f;

    void SetAttack(bool canAttack, CharactersGroup* enemyGroup);
    bool CanAttack() const { return canAttack; }
    CharactersGroup* EnemyGroup() const;
    Character* Target() const;
    bool IsAttacking() const { return isAttacking; }
    bool IsBlocked() const { return isBlocked; }
    // The attack animation's end: ready for the next attack.
    void AttackFinished();
    void BlockAttack() { isBlocked = true; }

    void OnCreate() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void BeginAttack(Character& foe);
    void WatchAttack();
    void Stand();

    phx::Ref<CharacterAnimator> animator;
    phx::Ref<TargetFinder> targetFinder;
    phx::Ref<CharacterBody> body;
    phx::Ref<Character> target;
    phx::Ref<CharactersGroup> enemyGroup;
    // The attack under way: when it began, the state the animator was in, and the clip it entered.
    double attackStarted = 0.0;
    int stateAtStart = 0;
    float timeAtStart = 0.0f;
    float clipSeconds = 0.0f;
};
