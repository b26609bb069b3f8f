/*
 * Ties a soldier's companion components together: they are looked up once at creation, and each
 * later call is forwarded to the one concerned, or dropped when that companion is absent. Start
 * enters the soldier in the registry and announces it, FixedUpdate feeds movement and shield state
 * to the animator, and OnCharacterDead undoes the registration and starts the delayed removal. The
 * dying flag links these stages, stopping a late Start and repeated deaths.
 */
#include "game/combat/Character.h"

#include "game/combat/CharacterAnimator.h"
#include "game/combat/CharacterBody.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "game/combat/IDamageSource.h"
#include "game/combat/SwitchableDamageSource.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/crowd/FollowingCharacter.h"
#include "game/flow/GameAction.h"
#include "platform/animation/animation.h"
#include "platform/content/registry.h"
#include "platform/navigation/navigation.h"
#include "platform/animation/tween.h"

PHX_REGISTER_ENUM(Team, {{"Blue", Team::Blue}, {"Red", Team::Red}});

PHX_REGISTER_COMPONENT(Character, [](auto& t) {
    t.Field("team", &Character::team);
    t.Field("CountForVictoryConditions", &Character::CountForVictoryConditions);
    t.Field("ShieldObject", &Character::ShieldObject);
    t.Field("_damageSourceController", &Character::_damageSourceController);
    t.Operation("InitializeSpeed", &Character::InitializeSpeed);
    t.Operation("OnCharacterDead", &Character::OnCharacterDead);
    t.Operation("StartFighting", &Character::StartFighting);
    t.Operation("StopFighting", &Character::StopFighting);
    t.Operation("OnTargetFound", &Character::OnTargetFound);
    t.Operation("OnTargetLost", &Character::OnTargetLost);
    t.Operation("ApplyDamage", &Character::ApplyDamage);
    t.Operation("SetTarget", &Character::SetTarget);
    t.Operation("StartBlocking", &Character::StartBlocking);
});

void Character::OnCreate() {
    _health = GetComponent<Health>();
    // Only the starting value is read here; later changes arrive through NoteShield, so
    // FixedUpdate need not ask the health.
    if (const Health* h = _health.get()) shielded_ = h->IsShielded();
    // A rack already wired in the content is kept; the object is searched only when the field is
    // empty.
    if (!_damageSourceController) _damageSourceController = GetComponent<SwitchableDamageSource>();
    if (SwitchableDamageSource* rack = _damageSourceController.get())
        _damageSource = rack;
    else
        _damageSource = GetComponent<IDamageSource>();
    _warriorBehaviour = GetComponent<WarriorBehaviour>();
    _followCharacter = GetComponent<FollowingCharacter>();
    _body = GetComponent<CharacterBody>();
    _animator = GetComponent<CharacterAnimator>();
    _charactersContainer = engine().FindFirst<CharactersContainer>();
    // The same lookups CharacterAnimator and CharacterBody make at their creation, on the same
    // finished object: the same components.
    if (_animator) stepAnimator_ = gameObject().GetComponentInChildren<phx::Animator>(true);
    if (_body) stepAgent_ = GetComponent<phx::NavigationAgent>();
}

bool Character::IsDead() const {
    // A soldier without a Health counts as alive. This asks the health alone, so it is separate
    // from IsDying.
    const Health* h = _health.get();
    return h && h->IsDead();
}

void Character::Start() {
    // Made and removed before its first frame (two gates in one step): never counted, never announced,
    // or its silent departure would leave the team's count wrong.
    if (dying) return;
    // Registration precedes the announcement, so subscribers to the spawn event already find a
    // counted soldier in the registry.
    if (CountForVictoryConditions)
        if (CharactersContainer* registry = _charactersContainer.get()) registry->Register(*this);
    GameAction::OnCharacterSpawned.Raise(*this);
}

void Character::FixedUpdate() {
    // CharacterAnimator's SetSpeed and SetBlocking with CharacterBody's speed, made here on the
    // handles taken at creation.
    if (!_animator) return;
    phx::Animator* animator = stepAnimator_.get();
    if (!animator) return;
    if (_body) {
        const phx::NavigationAgent* agent = stepAgent_.get();
        // A body without an agent reports speed 0; without a body the parameter is left as it was.
        animator->SetFloat(CharacterAnimator::SpeedId(), agent ? glm::length(agent->velocity()) : 0.0f);
    }
    // Soldiers without a Health never have their Blocking parameter written here.
    if (_health) animator->SetBool(CharacterAnimator::BlockingId(), shielded_);
}

void Character::OnCharacterDead() {
    // A gate's kill, a trap, an arrow and a blow can all reach a soldier in its last 0.6 s.
    if (dying) return;
    // Set before anything below runs, so a subscriber that calls back into this method returns at
    // the check above instead of unregistering and announcing twice.
    dying = true;
    if (Health* h = _health.get()) h->MarkDying();
    // The fallen strike no more: no blows, no clip moments, for the 0.6 s of the shrink.
    if (WarriorBehaviour* w = _warriorBehaviour.get()) w->SetEnabled(false);
    if (CharacterAnimator* a = _animator.get())
        if (phx::Animator* animator = a->animator()) animator->SetEnabled(false);
    if (CountForVictoryConditions)
        if (CharactersContainer* registry = _charactersContainer.get()) registry->UnRegister(*this);
    // Raised after leaving the registry, so subscribers see the team without this soldier, while
    // its object still exists for the length of the delayed removal.
    GameAction::OnCharacterKilled.Raise(*this);
    phx::Tweens::Scale(gameObject(), kDeathShrinkScale, kDeathShrinkSeconds);
    // The 0.6 s delay outlasts the 0.55 s shrink by 0.05 s, so the tween can finish before its
    // object goes. Raising the shrink time means raising this one too.
    engine().Destroy(gameObject(), kRemoveAfterSeconds);
}

void Character::OnDestroy() {
    // Covers soldiers removed without dying, such as by a direct destroy. After a normal death
    // this is a second call, and for uncounted soldiers there was no registration, so UnRegister
    // must tolerate a soldier it does not hold.
    if (CharactersContainer* registry = _charactersContainer.get()) registry->UnRegister(*this);
}

void Character::InitializeSpeed(float newSpeed) {
    if (FollowingCharacter* f = _followCharacter.get()) f->SetSpeed(newSpeed);
}

void Character::StartFighting(CharactersGroup& enemyGroup) {
    if (WarriorBehaviour* w = _warriorBehaviour.get()) w->SetAttack(true, &enemyGroup);
}

void Character::StopFighting() {
    // The null group goes with the false flag; only StartFighting supplies enemies.
    if (WarriorBehaviour* w = _warriorBehaviour.get()) w->SetAttack(false, nullptr);
}

void Character::Push(phx::Vec3 force, phx::Vec3 position) {
    if (FollowingCharacter* f = _followCharacter.get()) f->Push(force, position);
}

void Character::SetTarget(phx::Vec3 spawnPosition) {
    // Despite the name, this sets a place to walk to, not an enemy; enemies are set through
    // OnTargetFound.
    if (FollowingCharacter* f = _followCharacter.get()) f->MoveToward(spawnPosition);
}

void Character::StartBlocking(bool apply) {
    // The visible shield and the health's protection are switched separately, so either works
    // without the other. The copy used for animation is not touched here; it changes only through
    // NoteShield.
    if (phx::GameObject* shield = ShieldObject.get()) shield->SetActive(apply);
    if (Health* h = _health.get()) h->ApplyShield(apply);
}

void Character::OnTargetFound(Character& target) {
    // A target that has no Health passes null, which leaves the weapon in the same state as
    // OnTargetLost.
    if (IDamageSource* d = _damageSource.get()) d->SetTarget(target.GetHealth());
}

void Character::OnTargetLost() {
    if (IDamageSource* d = _damageSource.get()) d->SetTarget(nullptr);
}

void Character::ApplyDamage() {
    // No check for dying is made here: ending a dying soldier's blows rests on OnCharacterDead
    // disabling the warrior behaviour and the animator.
    if (IDamageSource* d = _damageSource.get()) d->ApplyDamage();
}
