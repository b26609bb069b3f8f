#include "game/combat/WarriorBehaviour.h"

// The attack watch: the clip an attack plays is the state the animator enters after the trigger;
// its length, once seen, bounds the attack. Until one is seen (the animator may never move) the
// default length stands in.

#include "game/combat/Character.h"
#include "game/combat/CharacterAnimator.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/TargetFinder.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(WarriorBehaviour, [](auto& t) {
    t.Field("attackRange", &WarriorBehaviour::attackRange);
    t.Field("OnTargetFound", &WarriorBehaviour::OnTargetFound);
    t.Operation("AttackFinished", &WarriorBehaviour::AttackFinished);
    t.Operation("BlockAttack", &WarriorBehaviour::BlockAttack);
});

void WarriorBehaviour::OnCreate() {
    body = GetComponent<CharacterBody>();
    animator = GetComponent<CharacterAnimator>();
    targetFinder = GetComponent<TargetFinder>();
}

void WarriorBehaviour::Start() {
    if (CharacterBody* b = body.get())
        if (phx::NavigationAgent* agent = b->NavigationAgent()) agent->SetEnabled(true);
}

CharactersGroup* WarriorBehaviour::EnemyGroup() const { return enemyGroup.get(); }
Character* WarriorBehaviour::Target() const { return target.get(); }

void WarriorBehaviour::SetAttack(bool attack, CharactersGroup* group) {
    canAttack = attack;
    enemyGroup = group;
    chaseLimit = 0.0f;  // a chase sets its own after this
    if (attack) {
        if (CharacterBody* b = body.get())
            if (phx::NavigationAgent* agent = b->NavigationAgent()) agent->SetEnabled(true);
    } else {
        if (CharacterBody* b = body.get())
            if (phx::NavigationAgent* agent = b->NavigationAgent()) agent->ClearFacing();
    }
}

void WarriorBehaviour::AttackFinished() {
    isAttacking = false;
    if (CharacterBody* b = body.get())
        if (phx::NavigationAgent* agent = b->NavigationAgent()) agent->ClearFacing();
}

void WarriorBehaviour::OnDisable() {
    // Switched off (the finale does this) it strikes no more; an attack under way is over.
    if (isAttacking) AttackFinished();
}

void WarriorBehaviour::FixedUpdate() {
    if (isBlocked) return;
    // Watched also after the fight stopped: an attack under way still has to end.
    if (isAttacking) {
        WatchAttack();
        return;
    }
    if (!canAttack) return;
    CharacterBody* b = body.get();
    phx::NavigationAgent* agent = b ? b->NavigationAgent() : nullptr;
    const phx::Vec3 own = gameObject().position();
    Character* foe = target.get();
    if (!foe) {
        TargetFinder* finder = targetFinder.get();
        foe = finder ? finder->FindTargetFromGroup(enemyGroup.get()) : nullptr;
        target = foe;
        if (!foe) {
            Stand();
            return;
        }
        if (agent) agent->SetDestination(foe->gameObject().position());
        OnTargetFound.Invoke(*foe);
        return;
    }
    const phx::Vec3 there = foe->gameObject().position();
    const float distance = glm::distance(own, there);
    if (chaseLimit > 0.0f && distance > chaseLimit) {
        // A one-sided attacker lets a runaway go and stands where it is.
        canAttack = false;
        enemyGroup = nullptr;
        chaseLimit = 0.0f;
        Stand();
        return;
    }
    if (agent) agent->SetDestination(there);
    if (distance < attackRange) BeginAttack(*foe);
}

void WarriorBehaviour::Stand() {
    CharacterBody* b = body.get();
    if (phx::NavigationAgent* agent = b ? b->NavigationAgent() : nullptr)
        agent->SetDestination(gameObject().position());
}

void WarriorBehaviour::BeginAttack(Character& foe) {
    CharacterBody* b = body.get();
    if (phx::NavigationAgent* agent = b ? b->NavigationAgent() : nullptr) {
        agent->SetDestination(gameObject().position());
        agent->FaceToward(foe.gameObject().position());
    }
    isAttacking = true;
    attackStarted = engine().clock().time;
    clipSeconds = 0.0f;
    stateAtStart = 0;
    timeAtStart = 0.0f;
    if (CharacterAnimator* a = animator.get()) {
        if (const phx::Animator* anim = a->animator()) {
            const phx::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
            stateAtStart = info.shortNameHash;
            timeAtStart = info.normalizedTime;
        }
        a->Attack();
    }
}

void WarriorBehaviour::WatchAttack() {
    if (Character* foe = target.get()) {
        CharacterBody* b = body.get();
        if (phx::NavigationAgent* agent = b ? b->NavigationAgent() : nullptr)
            agent->FaceToward(foe->gameObject().position());
    }
    if (clipSeconds <= 0.0f)
        if (CharacterAnimator* a = animator.get())
            if (const phx::Animator* anim = a->animator()) {
                const phx::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
                // A state entered since the trigger (or the same one begun again) is the attack clip.
                if (info.shortNameHash != stateAtStart || info.normalizedTime < timeAtStart) clipSeconds = info.length;
            }
    const float bound = (clipSeconds > 0.0f ? clipSeconds : kDefaultAttackSeconds) + kAttackMarginSeconds;
    if (engine().clock().time - attackStarted > static_cast<double>(bound)) AttackFinished();
}
