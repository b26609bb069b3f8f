#pragma once
// The scene's registry of living characters that count for the end of the level, per team.
// Lists are returned as they are: a caller that keeps one sees later changes.

#include "game/combat/Team.h"
#include "platform/core/engine.h"

#include <map>
#include <vector>

class Character;

class CharactersContainer : public phx::Component {
public:
    CharactersContainer();

    void Register(Character& character);
    void UnRegister(Character& character);
    std::vector<phx::Ref<Character>>& GetEnemies(Team team);
    std::vector<phx::Ref<Character>>& GetCharacters(Team team);
    int TeamCharacterLeft(Team team) const;

private:
    std::map<Team, std::vector<phx::Ref<Character>>> characters;
};
