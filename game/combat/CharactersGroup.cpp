#include "game/combat/CharactersGroup.h"

#include "game/combat/Character.h"
#include "game/flow/GameAction.h"
#include "platform/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CharactersGroup, [](auto& t) {
    t.Operation("RefreshCharacters", &CharactersGroup::RefreshCharacters);
    t.Operation("StopFight", &CharactersGroup::StopFight);
    t.Operation("ClearEquipement", &CharactersGroup::ClearEquipement);
});

void CharactersGroup::OnCreate() {
    phx::GameObject& marker = engine().CreateObject("AveragedPos", &gameObject());
    marker.SetLocalPosition(averagePosition);
    AveragedPos = marker;
}

void CharactersGroup::OnEnable() { GameAction::OnCharacterKilled.Subscribe(this, &CharactersGroup::OnCharacterKilled); }

void CharactersGroup::OnDisable() {
    GameAction::OnCharacterKilled.Unsubscribe(this, &CharactersGroup::OnCharacterKilled);
}

void CharactersGroup::OnCharacterKilled(Character& character) {
    auto it = std::find(Characters.begin(), Characters.end(), phx::Ref<Character>(character));
    if (it != Characters.end()) Characters.erase(it);
}

void CharactersGroup::Update() {
    if (CharactersCount() > 0) RefreshAveragePos();
}

void CharactersGroup::RefreshAveragePos() {
    averagePosition = phx::Vec3(0.0f);
    int counter = 0;
    constexpr std::size_t ahead = phx::detail::kPrefetchAhead;
    for (std::size_t i = 0; i < Characters.size(); ++i) {
        // Two steps ahead: the member, and the object of the member fetched before.
        if (i + 2 * ahead < Characters.size()) phx::detail::Prefetch(Characters[i + 2 * ahead].address());
        if (i + ahead < Characters.size())
            if (Character* next = Characters[i + ahead].get()) phx::detail::Prefetch(&next->gameObject());
        if (Character* c = Characters[i].get()) {
            averagePosition += c->gameObject().position();
            ++counter;
        }
    }
    // With every listed member gone the marker stays where it was rather than jumping to a NaN.
    if (counter == 0) return;
    averagePosition /= static_cast<float>(counter);
    if (phx::GameObject* marker = AveragedPos.get()) marker->SetPosition(averagePosition);
}

void CharactersGroup::RefreshCharacters() {
    Characters.clear();
    std::vector<Character*> found;
    gameObject().GetComponentsInChildren<Character>(found, false);
    for (Character* c : found) Characters.emplace_back(c);
}

void CharactersGroup::StartFight(CharactersGroup& enemyGroup) {
    const auto members = Characters;
    for (const auto& member : members) {
        if (Character* c = member.get()) {
            c->StartFighting(enemyGroup);
        } else {
            auto it = std::find(Characters.begin(), Characters.end(), member);
            if (it != Characters.end()) Characters.erase(it);
        }
    }
}

void CharactersGroup::StopFight() {
    for (const auto& member : Characters)
        if (Character* c = member.get()) {
            c->StopFighting();
            c->IsTargeted = false;
        }
}

void CharactersGroup::ClearEquipement() {
    for (const auto& member : Characters)
        if (Character* c = member.get()) c->StartBlocking(false);
}
