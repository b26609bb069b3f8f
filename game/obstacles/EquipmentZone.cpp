/*
 * Changes the equipment of a whole group when one of its characters enters. The arming zones share
 * one path: the wired method calls Equip, which sets ZoneUsed, has the subclass's Arm do the
 * arming and ends in DestroyZone, whose tween leads to the virtual Finish. ResetZone stands apart,
 * with a flag of its own and no model, effect or removal.
 */
#include "game/obstacles/EquipmentZone.h"

// The shrink is a scale tween of the model linked to the zone's object, so a zone removed meanwhile
// takes its tween with it; its completion switches off or removes the zone.

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/ui/Feedback.h"
#include "platform/animation/particles.h"
#include "platform/content/registry.h"
#include "platform/animation/tween.h"

PHX_REGISTER_COMPONENT(HammerZone, [](auto& t) {
    // Model is declared in the base class, so its member pointer belongs to EquipmentZone; the
    // cast turns it into one of the type registered here.
    t.Field("Model", static_cast<phx::ObjectRef HammerZone::*>(&EquipmentZone::Model));
    t.Field("Part", static_cast<phx::Ref<phx::ParticleEffect> HammerZone::*>(&EquipmentZone::Part));
    t.Operation("EquipHammers", &HammerZone::EquipHammers);
    t.Operation("DestroyZone", &HammerZone::DestroyZone);
});
PHX_REGISTER_COMPONENT(SpearZone, [](auto& t) {
    t.Field("Model", static_cast<phx::ObjectRef SpearZone::*>(&EquipmentZone::Model));
    t.Field("Part", static_cast<phx::Ref<phx::ParticleEffect> SpearZone::*>(&EquipmentZone::Part));
    t.Operation("EquipSpears", &SpearZone::EquipSpears);
    t.Operation("DestroyZone", &SpearZone::DestroyZone);
});
PHX_REGISTER_COMPONENT(ShieldZone, [](auto& t) {
    t.Field("Model", static_cast<phx::ObjectRef ShieldZone::*>(&EquipmentZone::Model));
    t.Field("Part", static_cast<phx::Ref<phx::ParticleEffect> ShieldZone::*>(&EquipmentZone::Part));
    t.Operation("EquipShields", &ShieldZone::EquipShields);
    t.Operation("DestroyZone", &ShieldZone::DestroyZone);
});
PHX_REGISTER_COMPONENT(ResetZone, [](auto& t) { t.Operation("ResetEquipement", &ResetZone::ResetEquipement); });

void EquipmentZone::Equip(Character& character) {
    if (ZoneUsed || character.IsDying()) return;
    CharactersGroup* group = character.assignedGroup.get();
    if (!group) return;
    // Set before Arm, so an entry set off by the arming itself finds the zone already used.
    ZoneUsed = true;
    if (phx::ParticleEffect* p = Part.get()) p->Play(true);
    Arm(*group);
    if (Feedback::ZoneArmed.HasSubscribers()) Feedback::ZoneArmed.Raise(gameObject().position());
    DestroyZone(kShrinkSeconds);
}

void EquipmentZone::DestroyZone(float delay) {
    ZoneUsed = true;
    phx::GameObject* model = Model.get();
    // With no model there is nothing to shrink: the delay is ignored and Finish runs at once.
    if (!model) {
        Finish();
        return;
    }
    // Tweens already running on the model are paused so that they do not work against the shrink.
    phx::Tweens::Pause(*model);
    phx::Tweens::Scale(*model, 0.0f, delay)
        .SetEase(phx::Ease::InBack)
        .SetLink(gameObject())
        .OnComplete([zone = phx::Ref<EquipmentZone>(this)] {
            // The callback holds a reference and not a bare `this`, so a zone that is gone by then
            // yields null.
            if (EquipmentZone* z = zone.get()) z->Finish();
        });
}

void HammerZone::Arm(CharactersGroup& group) { group.EquipHammers(); }
void SpearZone::Arm(CharactersGroup& group) { group.EquipSpears(); }
void ShieldZone::Arm(CharactersGroup& group) { group.EquipShields(true); }

void ResetZone::ResetEquipement(Character& character) {
    if (ZoneUsed || character.IsDying()) return;
    CharactersGroup* group = character.assignedGroup.get();
    if (!group) return;
    // Set only once a group is found, so a refused entry leaves the zone ready.
    ZoneUsed = true;
    group->ClearEquipement();
}
