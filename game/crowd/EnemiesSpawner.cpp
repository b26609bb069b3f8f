#include "game/crowd/EnemiesSpawner.h"

#include "game/crowd/CharactersSpawner.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(EnemiesSpawner, [](auto& t) {
    t.Field("spawnsAmount", &EnemiesSpawner::spawnsAmount, {1, EnemiesSpawner::kMaxSpawns});
});

void EnemiesSpawner::OnCreate() { spawner = GetComponent<CharactersSpawner>(); }

void EnemiesSpawner::Start() {
    if (CharactersSpawner* s = spawner.get()) s->Spawn(spawnsAmount, -1.0f);
}
