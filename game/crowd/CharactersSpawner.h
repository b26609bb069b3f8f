#pragma once
// Creates the characters of one group from a template, keeps them in spawn order, sends each to its
// formation slot, and removes them newest first, never the first one.

#include "platform/core/engine.h"

#include <vector>

class Character;
class CharactersGroup;
class SpotFinder;

class CharactersSpawner : public phx::Component {
public:
    phx::Template characterTemplate;

    int Spawned() const { return static_cast<int>(characters.size()); }
    const std::vector<phx::Ref<Character>>& SpawnedCharacters() const { return characters; }
    CharactersGroup* group() const;
    phx::GameObject* objectsHandler() const { return objectsHandler_.get(); }

    void Spawn(int amount, float speed);
    void Kill(int amount);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kShrinkSeconds = 0.25f;

private:
    void OnCharacterKilled(Character& character);

    phx::Ref<SpotFinder> spotFinder;
    std::vector<phx::Ref<Character>> characters;
    phx::ObjectRef objectsHandler_;
    phx::Ref<CharactersGroup> group_;
};
