#pragma once
// A soldier's weapon rack: one damage source per weapon (bow, hammer, spear, fist), of which the
// current one deals the blows. Every source always aims at the same target, so a switch needs no new
// one. A switch to another weapon shows its model (hiding the others), sets the animation's weapon
// value and the warrior's attack range; a switch to the weapon already held changes nothing.
//
// A soldier whose bow model is set starts with the bow exactly as its template shows it; one without
// starts with fists. A weapon without a source deals nothing.

#include "game/combat/IDamageSource.h"

class CharacterAnimator;

enum class Weapon : int { Bow = 1, Hammer = 2, Spear = 3, Fist = 4 };

class SwitchableDamageSource : public IDamageSource {
public:
    phx::Ref<IDamageSource> bowDamageSource, hammerDamageSource, spearDamageSource, fistDamageSource;
    phx::ObjectRef bow, hammer, spear;

    static constexpr float kBowRange = 20.0f;
    static constexpr float kHammerRange = 3.0f;
    static constexpr float kSpearRange = 20.0f;
    static constexpr float kFistRange = 3.0f;

    int WeaponIndex() const { return weaponIndex; }
    IDamageSource* Current() const;

    void SwitchOnHammers();
    void SwitchOnSpear();
    void SwitchOnFist();

    void SetTarget(Health* newTarget) override;
    void ApplyDamage() override;

    void OnCreate() override;
    void Start() override;

private:
    void SwitchOnBow();
    void Switch(Weapon weapon, float range);

    phx::Ref<CharacterAnimator> animator;
    int weaponIndex = static_cast<int>(Weapon::Bow);
};
