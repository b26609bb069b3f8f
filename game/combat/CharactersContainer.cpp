/*
 * Files characters under their team and hands the lists out by reference. A character is added and
 * removed under the team it reports at that moment, so its team must not change while it is
 * registered.
 */
#include "game/combat/CharactersContainer.h"

// Character is defined with the soldier.
#include "game/combat/Character.h"
#include "platform/content/registry.h"

#include <algorithm>

PHX_REGISTER_COMPONENT(CharactersContainer, [](auto&) {});

CharactersContainer::CharactersContainer() {
    // Both lists exist from the start, so GetEnemies finds the other team's list, though empty,
    // before anyone has registered.
    characters[Team::Blue];
    characters[Team::Red];
}

void CharactersContainer::Register(Character& character) {
    characters[character.GetTeam()].push_back(phx::Ref<Character>(character));
}

void CharactersContainer::UnRegister(Character& character) {
    auto& list = characters[character.GetTeam()];
    const phx::Ref<Character> ref(character);
    auto it = std::find(list.begin(), list.end(), ref);
    if (it != list.end()) list.erase(it);
}

std::vector<phx::Ref<Character>>& CharactersContainer::GetEnemies(Team team) {
    // With two teams, the first list under another key is the enemy's.
    for (auto& [t, list] : characters)
        if (t != team) return list;
    return characters[team];
}

std::vector<phx::Ref<Character>>& CharactersContainer::GetCharacters(Team team) { return characters[team]; }

int CharactersContainer::TeamCharacterLeft(Team team) const {
    auto it = characters.find(team);
    return it == characters.end() ? 0 : static_cast<int>(it->second.size());
}
