/*
 * Lands one melee blow on the stored target and, for an area weapon, on its neighbours first. The
 * path runs from the target's health to its character and on to that character's group, whose
 * GetCloseTargets fills closeTargets.
 */
#include "game/combat/SwordDamageSource.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersGroup.h"
#include "game/combat/Health.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(SwordDamageSource, [](auto& t) {
    // The fields are inherited, so a plain member pointer would have the base class in its type;
    // the casts here and below make it one of this class.
    t.LayerMaskField("enemyLayer", static_cast<phx::LayerMask SwordDamageSource::*>(&SwordDamageSource::enemyLayer));
    t.Field("damage", static_cast<float SwordDamageSource::*>(&SwordDamageSource::damage));
    t.Field("isAreaOfEffect", static_cast<bool SwordDamageSource::*>(&SwordDamageSource::isAreaOfEffect));
    t.Field("numberOfTargets", static_cast<int SwordDamageSource::*>(&SwordDamageSource::numberOfTargets), {1, 500});
    t.Field("areaRadius", static_cast<float SwordDamageSource::*>(&SwordDamageSource::areaRadius));
    t.Operation("ApplyDamage", &SwordDamageSource::ApplyDamage);
});

void SwordDamageSource::OnCreate() {
    // Room for the largest area blow up front: a blow in the thick of a fight allocates nothing.
    closeTargets.reserve(static_cast<std::size_t>(numberOfTargets > 0 ? numberOfTargets : 1));
}

void SwordDamageSource::ApplyDamage() {
    Health* victim = target.get();
    if (!victim) return;
    if (isAreaOfEffect) {
        // Without a group the search below is not made, and the neighbours of the previous blow
        // would be struck again.
        closeTargets.clear();
        Character* struck = victim->GetComponent<Character>();
        CharactersGroup* group = struck ? struck->assignedGroup.get() : nullptr;
        if (struck && group) group->GetCloseTargets(*struck, areaRadius, numberOfTargets, enemyLayer, closeTargets);
        // The test comes before the decrement: three entries are visited as 2, 1, 0, and an empty
        // list is not entered at all.
        for (std::size_t i = closeTargets.size(); i-- > 0;)
            if (Character* c = closeTargets[i].get())
                if (Health* h = c->GetHealth()) h->Damage(damage);
    }
    // Read again because the neighbours' damage runs event listeners, after which the target may
    // be gone.
    if (Health* h = target.get()) h->Damage(damage);
}
