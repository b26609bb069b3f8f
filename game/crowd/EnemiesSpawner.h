#pragma once
// Drives an enemy group's CharactersSpawner on the same object: spawnsAmount characters before the
// first frame, at their template's speeds, each standing on its formation spot (SpotFinder on the
// same object) from the start.

#include "platform/core/engine.h"

class CharactersSpawner;

class EnemiesSpawner : public phx::Component {
public:
    static constexpr int kMaxSpawns = 300;  // soldiers of one squad (content limit)
    int spawnsAmount = 1;

    void OnCreate() override;
    void Start() override;

private:
    phx::Ref<CharactersSpawner> spawner;
};
