/*
 * Chooses an opponent for the soldier on the same object, in two independent ways.
 * FindTargetFromGroup works through a given group and spreads attackers over its members by
 * marking each chosen one with IsTargeted. FindTarget first draws at random among the colliders
 * within overlapRange, then falls back to GetClosest over the other team's list in the scene's
 * container. Both can return null, so a caller has to check the result.
 */
#include "game/combat/TargetFinder.h"

#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/CharactersGroup.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/core/random.h"
#include "platform/content/registry.h"

#include <limits>

PHX_REGISTER_COMPONENT(TargetFinder, [](auto& t) {
    t.LayerMaskField("enemiesLayer", &TargetFinder::enemiesLayer);
    t.Field("overlapRange", &TargetFinder::overlapRange);
});

void TargetFinder::OnCreate() {
    _character = GetComponent<Character>();
    // Looked up once, so a container created later is not noticed and the fallback in FindTarget
    // then returns null.
    _charactersContainer = engine().FindFirst<CharactersContainer>();
}

Character* TargetFinder::FindTargetFromGroup(CharactersGroup* group) {
    if (!group) return nullptr;
    const auto& members = group->Characters;
    int candidates = 0;
    for (const auto& member : members) {
        Character* c = member.get();
        if (!c || c->IsDying()) continue;
        if (!c->IsTargeted) {
            // The search itself makes the claim: with members A and B unclaimed, the first
            // attacker gets A, the second B, and a third goes on to the random draw.
            c->IsTargeted = true;
            return c;
        }
        ++candidates;
    }
    if (candidates == 0) return nullptr;
    // Every member is claimed: any of them, drawn over the ones that can still be fought.
    int pick = phx::Random::Range(0, candidates);
    for (const auto& member : members) {
        Character* c = member.get();
        if (!c || c->IsDying()) continue;
        // Counts down over the same filter as the first pass. With A dying, B and C standing and a
        // pick of 1, B lowers it to 0 and C is returned.
        if (pick-- == 0) return c;
    }
    return nullptr;
}

Character* TargetFinder::FindTarget() {
    const Character* self = _character.get();
    if (!self) return nullptr;
    if (phx::Physics* physics = engine().system<phx::Physics>()) {
        const std::vector<phx::Collider*> hits =
            physics->OverlapSphere(self->gameObject().position(), overlapRange, enemiesLayer);
        if (!hits.empty()) {
            phx::Collider* picked =
                hits[static_cast<std::size_t>(phx::Random::Range(0, static_cast<int>(hits.size())))];
            // The collider may sit on a child object, so its parents are searched as well. If no
            // character is found there, no second draw is made and the closest enemy is sought
            // instead.
            if (Character* c = picked->gameObject().GetComponentInParent<Character>()) return c;
        }
    }
    phx::log::Info("GETTING CLOSEST");
    CharactersContainer* registry = _charactersContainer.get();
    if (!registry) return nullptr;
    return GetClosest(registry->GetEnemies(self->GetTeam()));
}

template <class C>
Character* TargetFinder::GetClosest(const std::vector<C>& candidates) const {
    const Character* self = _character.get();
    if (!self) return nullptr;
    const phx::Vec3 from = self->gameObject().position();
    Character* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& element : candidates) {
        phx::Component* component = element.get();
        if (!component) continue;
        auto* candidate = dynamic_cast<ICharacter*>(component);
        if (!candidate) candidate = component->gameObject().template GetComponentInParent<Character>();
        if (!candidate || candidate->IsDead()) continue;
        auto* character = dynamic_cast<Character*>(candidate);
        if (!character) continue;
        const float d = glm::distance(from, character->gameObject().position());
        // A strict comparison, so of two candidates at the same distance the one earlier in the
        // list wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = character;
        }
    }
    return best;
}

// The template's body is in this file, so the form for character references is instantiated here
// for other files to link to.
template Character* TargetFinder::GetClosest(const std::vector<phx::Ref<Character>>&) const;
