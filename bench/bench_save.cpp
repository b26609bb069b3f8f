// The save file's encoding: record -> JSON -> DES -> Base64 and back, for a record with ten upgrades.
// Saves happen a few times per level, so this only has to stay far below one frame.

#include "game/progress/PlayerData.h"
#include "game/progress/UserPreferences.h"

#include <benchmark/benchmark.h>

namespace {

PlayerData TypicalRecord() {
    PlayerData d;
    for (int i = 0; i < 10; ++i) d.upgradable.SetLevel("upgrade_" + std::to_string(i), i * 3);
    d.skinsManager.Unlock("knight");
    d.Coins = 12345;
    d.levelId = 87;
    return d;
}

void BM_SaveEncode(benchmark::State& state) {
    const PlayerData d = TypicalRecord();
    for (auto _ : state) benchmark::DoNotOptimize(UserPreferences::Encode(d));
}
BENCHMARK(BM_SaveEncode);

void BM_SaveDecode(benchmark::State& state) {
    const std::string text = UserPreferences::Encode(TypicalRecord());
    for (auto _ : state) benchmark::DoNotOptimize(UserPreferences::Decode(text, "bench"));
}
BENCHMARK(BM_SaveDecode);

}  // namespace
