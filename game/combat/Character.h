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

private:
    bool dying = false;
    bool shielded_ = false;  // the health's shield flag, as it reports it
    // What the step reads every frame, in the cache line after the component's own (the one the
    // frame's walk fetches ahead with it): the companions it checks, and the animator CharacterAnimator
    // drives and the agent CharacterBody moves, taken at creation as those take them, so the step
    // reaches them without going through the companions' objects.
    phx::Ref<phx::Animator> stepAnimator_;
    phx::Ref<phx::NavigationAgent> stepAgent_;
    phx::Ref<CharacterAnimator> _animator;
    phx::Ref<CharacterBody> _body;
    phx::Ref<Health> _health;
    phx::Ref<FollowingCharacter> _followCharacter;

public:
    phx::Ref<CharactersGroup> assignedGroup;
    phx::ObjectRef ShieldObject;
    // The weapon rack; blows go through it when there is one (a soldier carries it and four weapon
    // sources), otherwise through the one damage source on the object.
    phx::Ref<SwitchableDamageSource> _damageSourceController;

    Health* GetHealth() const { return _health.get(); }
    CharacterBody* Body() const { return _body.get(); }
    CharacterAnimator* Animator() const { return _animator.get(); }
    FollowingCharacter* Follower() const { return _followCharacter.get(); }
    // Where the follower was, for fetching it ahead in a walk over a crowd; never read through.
    const void* FollowerAddress() const { return _followCharacter.address(); }
    IDamageSource* DamageSource() const { return _damageSource.get(); }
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
    void NoteShield(bool shielded) { shielded_ = shielded; }

    void OnCreate() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    static constexpr float kDeathShrinkScale = 0.1f;
    static constexpr float kDeathShrinkSeconds = 0.55f;
    static constexpr float kRemoveAfterSeconds = 0.6f;

private:
    phx::Ref<CharactersContainer> _charactersContainer;
    phx::Ref<IDamageSource> _damageSource;
    phx::Ref<WarriorBehaviour> _warriorBehaviour;
};
