#include "game/crowd/EnemiesSpawner.h"

#include "game/combat/Character.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/SpotFinder.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(EnemiesSpawner, [](auto& t) {
    t.Field("spawnsAmount", &EnemiesSpawner::spawnsAmount, {1, EnemiesSpawner::kMaxSpawns});
});

void EnemiesSpawner::OnCreate() { spawner = GetComponent<CharactersSpawner>(); }

void EnemiesSpawner::Start() {
    CharactersSpawner* s = spawner.get();
    if (!s) return;
    s->Spawn(spawnsAmount, -1.0f);
    // A squad waits in formation from the first frame: each soldier starts on its own spot rather
    // than all on the squad's middle, to push their way out from there while the level begins.
    const SpotFinder* spots = GetComponent<SpotFinder>();
    if (!spots) return;
    SpotFinder::Cursor cursor(*spots);
    phx::ForEachLive(s->SpawnedCharacters(), [&](std::size_t i, Character& c) {
        c.gameObject().SetPosition(cursor.Spot(static_cast<int>(i)));
    });
}
