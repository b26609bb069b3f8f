/*
 * Keeps a list of soldiers and applies fights, equipment and position averaging to those that
 * stand, meaning present and not dying. RefreshCharacters fills the list from the object
 * hierarchy, the kill event takes members out while the group is enabled, and StartFight drops
 * entries that no longer point to anything. Orders go through ForEachMember; averages go through
 * SumStanding, which Update uses to keep the marker in place. GetCloseTargets stands apart: it
 * asks physics, not the member list, and does not check which group a found character belongs to.
 */
#include "game/combat/CharactersGroup.h"

#include "game/combat/Character.h"
#include "game/combat/Health.h"
#include "game/combat/SwitchableDamageSource.h"
#include "game/combat/TargetFinder.h"
#include "game/combat/WarriorBehaviour.h"
#include "game/flow/GameAction.h"
#include "platform/physics/physics.h"
#include "platform/content/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CharactersGroup, [](auto& t) {
    t.Operation("RefreshCharacters", &CharactersGroup::RefreshCharacters);
    t.Operation("StopFight", &CharactersGroup::StopFight);
    t.Operation("EquipShields", &CharactersGroup::EquipShields);
    t.Operation("EquipSpears", &CharactersGroup::EquipSpears);
    t.Operation("EquipHammers", &CharactersGroup::EquipHammers);
    t.Operation("ClearEquipement", &CharactersGroup::ClearEquipement);
});

namespace {
bool Stands(const Character* c) { return c && !c->IsDying(); }
}  // namespace

void CharactersGroup::OnCreate() {
    phx::GameObject& marker = engine().CreateObject("AveragedPos", &gameObject());
    marker.SetLocalPosition(averagePosition);
    AveragedPos = marker;
}

// While the group is disabled it hears of no deaths. Members that die then stay listed, but the
// Stands check keeps them out of counts and orders.
void CharactersGroup::OnEnable() { GameAction::OnCharacterKilled.Subscribe(this, &CharactersGroup::OnCharacterKilled); }

void CharactersGroup::OnDisable() {
    GameAction::OnCharacterKilled.Unsubscribe(this, &CharactersGroup::OnCharacterKilled);
}

void CharactersGroup::OnCharacterKilled(Character& character) {
    auto it = std::find(Characters.begin(), Characters.end(), phx::Ref<Character>(character));
    if (it != Characters.end()) Characters.erase(it);
}

int CharactersGroup::CharactersCount() const {
    int n = 0;
    for (const auto& member : Characters)
        if (Stands(member.get())) ++n;
    return n;
}

template <class F>
void CharactersGroup::ForEachMember(F&& act) {
    // By index: an act may change the list (a death it causes drops a member).
    for (std::size_t i = 0; i < Characters.size(); ++i)
        if (Character* c = Characters[i].get(); Stands(c)) act(*c);
}

void CharactersGroup::Update() {
    // One walk: with nobody standing the average and its marker stay as they are.
    phx::Vec3 sum;
    const int counter = SumStanding(sum);
    if (counter == 0) return;
    // Two standing members at x = 2 and x = 6 give a sum of 8, a counter of 2 and an average of 4.
    // The early return above keeps this from dividing by zero.
    averagePosition = sum / static_cast<float>(counter);
    if (phx::GameObject* marker = AveragedPos.get()) marker->SetPosition(averagePosition);
}

int CharactersGroup::SumStanding(phx::Vec3& sum) const {
    sum = phx::Vec3(0.0f);
    int counter = 0;
    phx::ForEachLive(Characters, [&](std::size_t, Character& c) {
        if (!Stands(&c)) return;
        sum += c.gameObject().position();
        ++counter;
    });
    return counter;
}

void CharactersGroup::RefreshAveragePos() {
    phx::Vec3 sum;
    const int counter = SumStanding(sum);
    // Stored before the count is checked, so with nobody standing averagePosition becomes zero
    // here, while Update keeps the last average.
    averagePosition = sum;
    // With every listed member gone the marker stays where it was rather than jumping to a NaN.
    if (counter == 0) return;
    averagePosition /= static_cast<float>(counter);
    if (phx::GameObject* marker = AveragedPos.get()) marker->SetPosition(averagePosition);
}

void CharactersGroup::RefreshCharacters() {
    // The list is rebuilt from nothing: an entry put into the public list by hand stays only if
    // the search below finds it too.
    Characters.clear();
    found_.clear();
    gameObject().GetComponentsInChildren<Character>(found_, false);
    // A member whose death has begun does not come back: it no longer fights or counts.
    for (Character* c : found_)
        if (Stands(c)) Characters.emplace_back(c);
}

void CharactersGroup::StartFight(CharactersGroup& enemyGroup) {
    // Removes only empty references. Dying members may stay in the list, as ForEachMember passes
    // over them.
    std::erase_if(Characters, [](const phx::Ref<Character>& m) { return !m; });
    ForEachMember([&](Character& c) { c.StartFighting(enemyGroup); });
}

void CharactersGroup::StartChase(CharactersGroup& enemyGroup) {
    StartFight(enemyGroup);
    ForEachMember([](Character& c) {
        WarriorBehaviour* w = c.GetComponent<WarriorBehaviour>();
        const TargetFinder* finder = c.GetComponent<TargetFinder>();
        // An overlapRange of 10 gives a chase limit of 20. A member that lacks either component
        // still fights, with its limit untouched.
        if (w && finder) w->chaseLimit = 2.0f * finder->overlapRange;
    });
}

void CharactersGroup::StopFight() {
    ForEachMember([](Character& c) {
        c.StopFighting();
        // Releases the claim that TargetFinder::FindTargetFromGroup sets, so in the next fight
        // this member can again be picked as an unclaimed target.
        c.IsTargeted = false;
    });
}

void CharactersGroup::EquipShields(bool equip) {
    ForEachMember([&](Character& c) {
        c.StartBlocking(equip);
        if (SwitchableDamageSource* rack = c._damageSourceController.get()) {
            rack->SwitchOnFist();
            // InitializeHealth sets the current health along with the maximum, so equipping also
            // heals: a member with 20 of 50 left comes out with 100 of 100.
            if (Health* h = c.GetHealth()) h->InitializeHealth(kShieldsHealth);
        }
    });
}

void CharactersGroup::EquipSpears() {
    ForEachMember([](Character& c) {
        if (SwitchableDamageSource* rack = c._damageSourceController.get()) {
            rack->SwitchOnSpear();
            // The same reset can lower health: a member with 80 of 100 left comes out with 50 of
            // 50.
            if (Health* h = c.GetHealth()) h->InitializeHealth(kSpearsHealth);
        }
    });
}

void CharactersGroup::EquipHammers() {
    ForEachMember([](Character& c) {
        if (SwitchableDamageSource* rack = c._damageSourceController.get()) {
            // Does nothing for a member that already holds hammers, yet the health below is still
            // refilled to 150.
            rack->SwitchOnHammers();
            if (Health* h = c.GetHealth()) h->InitializeHealth(kHammersHealth);
        }
    });
}

// Unlike the equip operations this does not reset health, so a member stripped of hammers keeps
// the maximum of 150 that came with them.
void CharactersGroup::ClearEquipement() {
    ForEachMember([](Character& c) {
        c.StartBlocking(false);
        if (SwitchableDamageSource* rack = c._damageSourceController.get()) rack->SwitchOnFist();
    });
}

void CharactersGroup::GetCloseTargets(const Character& target, float attackAreaRadius, int numberOfTargets,
                                      phx::LayerMask targetLayer, std::vector<phx::Ref<Character>>& out) {
    out.clear();
    phx::Physics* physics = engine().system<phx::Physics>();
    if (!physics) return;
    const std::size_t slots = static_cast<std::size_t>(std::max(numberOfTargets, 1));
    // The buffer only grows, and the span passed below is cut to the slots of this call: after a
    // blow for 10 targets, one for 3 still gets at most 3 colliders.
    if (hits.size() < slots) hits.resize(slots);
    const int n = physics->SphereSweepUp(target.gameObject().position(), attackAreaRadius, attackAreaRadius,
                                         targetLayer, std::span<phx::Collider*>(hits.data(), slots));
    for (int i = 0; i < n; ++i) {
        Character* c = hits[static_cast<std::size_t>(i)]->gameObject().GetComponent<Character>();
        // This filter runs after the sweep has used up its slots. If the struck character's own
        // collider is among 4 hits, at most 3 neighbours are left.
        if (!c || c == &target) continue;
        const phx::Ref<Character> ref(c);
        // Two colliders of one character make one victim: a blow lands on a character once.
        if (std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
    }
}

// Builds a new vector on each call; frequent callers can pass their own to the other overload and
// reuse its memory.
std::vector<phx::Ref<Character>> CharactersGroup::GetCloseTargets(const Character& target, float attackAreaRadius,
                                                                  int numberOfTargets, phx::LayerMask targetLayer) {
    std::vector<phx::Ref<Character>> out;
    GetCloseTargets(target, attackAreaRadius, numberOfTargets, targetLayer, out);
    return out;
}
