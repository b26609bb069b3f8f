#pragma once
// One soldier of either team: identity, team, life cycle, and the one entry point through which the
// rest of the game acts on it. Its behaviour lives in companions on the same object, found once.
//
// Death handling runs once: the first call leaves the registry, announces the death, shrinks the
// body and removes it 0.6 s later; any later call during that time does nothing. A dying soldier
// strikes no more: its warrior behaviour and its animator are switched off.

#include "game/combat/ICharacter.h"
#include "game/combat/Team.h"
#include "platform/core/engine.h"

class Health;
class CharactersContainer;
class WarriorBehaviour;
class FollowingCharacter;
class CharacterBody;
class CharacterAnimator;
class CharactersGroup;
class IDamageSource;
class SwitchableDamageSource;
namespace phx {
class Animator;
class NavigationAgent;
}  // namespace phx

class Character : public phx::Component, public ICharacter {
public:
    Team team = Team::Blue;
    bool CountForVictoryConditions = true;
    bool IsTargeted = false;
    phx::Ref<CharactersGroup> assignedGroup;
    phx::ObjectRef ShieldObject;
    // The weapon rack; blows go through it when there is one (a soldier carries it and four weapon
    // sources), otherwise through the one damage source on the object.
    phx::Ref<SwitchableDamageSource> _damageSourceController;

    Health* GetHealth() const;
    CharacterBody* Body() const;
    CharacterAnimator* Animator() const;
    FollowingCharacter* Follower() const;
    IDamageSource* DamageSource() const;
    Team GetTeam() const { return team; }
    bool IsDead() const override;
    // True from the start of the death handling until the object is gone.
    bool IsDying() const { return dying; }

    void InitializeSpeed(float newSpeed);
    void OnCharacterDead();
    void StartFighting(CharactersGroup& enemyGroup);
    void StopFighting();
    void OnTargetFound(Character& target);
    void OnTargetLost();
    void ApplyDamage();
    void Push(phx::Vec3 force, phx::Vec3 position);
    void SetTarget(phx::Vec3 spawnPosition);
    void StartBlocking(bool apply);

    void OnCreate() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    static constexpr float kDeathShrinkScale = 0.1f;
    static constexpr float kDeathShrinkSeconds = 0.55f;
    static constexpr float kRemoveAfterSeconds = 0.6f;

private:
    // What the step reads every frame, taken at creation as the companions take them: the animator
    // CharacterAnimator drives and the agent CharacterBody moves, so the step reaches them without
    // going through the companions' objects.
    phx::Ref<phx::Animator> stepAnimator_;
    phx::Ref<phx::NavigationAgent> stepAgent_;
    phx::Ref<Health> _health;
    phx::Ref<CharactersContainer> _charactersContainer;
    phx::Ref<IDamageSource> _damageSource;
    phx::Ref<WarriorBehaviour> _warriorBehaviour;
    phx::Ref<FollowingCharacter> _followCharacter;
    phx::Ref<CharacterBody> _body;
    phx::Ref<CharacterAnimator> _animator;
    bool dying = false;
};
