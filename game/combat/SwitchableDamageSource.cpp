/*
 * Stands in front of four weapon sources and acts as a single damage source. Switch records the
 * held weapon as an index and passes the change on to the animator, the models and the warrior's
 * attack range; Current maps that index back to a source, and ApplyDamage forwards the blow to it.
 * Targets take another route: SetTarget reaches all four sources, whichever is held.
 */
#include "game/combat/SwitchableDamageSource.h"

#include "game/combat/CharacterAnimator.h"
#include "game/combat/WarriorBehaviour.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(SwitchableDamageSource, [](auto& t) {
    t.Field("bowDamageSource", &SwitchableDamageSource::bowDamageSource);
    t.Field("hammerDamageSource", &SwitchableDamageSource::hammerDamageSource);
    t.Field("spearDamageSource", &SwitchableDamageSource::spearDamageSource);
    t.Field("fistDamageSource", &SwitchableDamageSource::fistDamageSource);
    t.Field("bow", &SwitchableDamageSource::bow);
    t.Field("hammer", &SwitchableDamageSource::hammer);
    t.Field("spear", &SwitchableDamageSource::spear);
    t.Operation("SwitchOnHammers", &SwitchableDamageSource::SwitchOnHammers);
    t.Operation("SwitchOnSpear", &SwitchableDamageSource::SwitchOnSpear);
    t.Operation("SwitchOnFist", &SwitchableDamageSource::SwitchOnFist);
    t.Operation("ApplyDamage", &SwitchableDamageSource::ApplyDamage);
});

void SwitchableDamageSource::OnCreate() { animator = GetComponent<CharacterAnimator>(); }

// The index starts as Bow, so with a bow model SwitchOnBow normally returns early and touches
// nothing, while a rack without one goes through a full switch to fists. A switch to some other
// weapon made before Start is overruled here.
void SwitchableDamageSource::Start() {
    if (bow)
        SwitchOnBow();
    else
        SwitchOnFist();
}

IDamageSource* SwitchableDamageSource::Current() const {
    switch (static_cast<Weapon>(weaponIndex)) {
    case Weapon::Bow:
        return bowDamageSource.get();
    case Weapon::Hammer:
        return hammerDamageSource.get();
    case Weapon::Spear:
        return spearDamageSource.get();
    case Weapon::Fist:
        return fistDamageSource.get();
    }
    return nullptr;
}

void SwitchableDamageSource::SwitchOnBow() { Switch(Weapon::Bow, kBowRange); }
void SwitchableDamageSource::SwitchOnHammers() { Switch(Weapon::Hammer, kHammerRange); }
void SwitchableDamageSource::SwitchOnSpear() { Switch(Weapon::Spear, kSpearRange); }
void SwitchableDamageSource::SwitchOnFist() { Switch(Weapon::Fist, kFistRange); }

void SwitchableDamageSource::Switch(Weapon weapon, float range) {
    const int index = static_cast<int>(weapon);
    if (weaponIndex == index) return;
    weaponIndex = index;
    if (CharacterAnimator* a = animator.get()) a->SetWeapon(index);
    const std::pair<phx::GameObject*, Weapon> models[] = {
        {bow.get(), Weapon::Bow}, {hammer.get(), Weapon::Hammer}, {spear.get(), Weapon::Spear}};
    // Fists have no entry in the table, so a switch to them matches no model and hides all three.
    for (const auto& [model, which] : models)
        if (model) model->SetActive(which == weapon);
    if (WarriorBehaviour* w = GetComponent<WarriorBehaviour>()) w->attackRange = range;
}

void SwitchableDamageSource::SetTarget(Health* newTarget) {
    // The rack stores the target for itself as well, so Target() gives the same answer on the rack
    // as on its sources.
    IDamageSource::SetTarget(newTarget);
    // Empty slots are skipped, and so is a slot that holds the rack itself, which would make this
    // method call itself without end.
    for (const auto* source : {&bowDamageSource, &hammerDamageSource, &spearDamageSource, &fistDamageSource})
        if (IDamageSource* s = source->get(); s && s != this) s->SetTarget(newTarget);
}

void SwitchableDamageSource::ApplyDamage() {
    // Needs the same guard against a rack entered as its own source.
    if (IDamageSource* s = Current(); s && s != this) s->ApplyDamage();
}
