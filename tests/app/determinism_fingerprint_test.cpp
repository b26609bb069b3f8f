// A fingerprint of the simulation: level 1 (content/levels/level-01) played headless for a fixed
// time with a fixed seed and input, hashed over every object's world transform and the characters'
// registry counts.
// A change that alters what the game simulates shows here at once. When the change is meant, put
// the value the failure prints into kLevelOneFingerprint and say why in the commit message.

#include "app/HeadlessRun.h"
#include "game/combat/CharactersContainer.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace phx;

namespace {

constexpr std::uint64_t kLevelOneFingerprint = 0x8173cb43a17a1349;
constexpr double kSeconds = 18.0;  // through the gates and into the fight with the squad
constexpr const char* kInput = "0.5 stick -1 0\n3 stick 1 0\n6.5 stick 0 0\n9 stick 0.5 0\n";

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    }
    // To a thousandth: the last bits of a float may differ between optimisations of one build
    // (the debug and asan presets) without the simulation having changed.
    void Number(float v) {
        const long long q = std::isfinite(v) ? std::llround(static_cast<double>(v) * 1000.0) : 0x7fffffffll;
        Bytes(&q, sizeof q);
    }
    void Text(const std::string& s) { Bytes(s.data(), s.size() + 1); }
};

std::uint64_t Fingerprint(Engine& e) {
    Hash hash;
    int objects = 0;
    e.ForEachObject([&](GameObject& o) {
        ++objects;
        hash.Text(o.name());
        const bool active = o.activeInHierarchy();
        hash.Bytes(&active, sizeof active);
        const Vec3 p = o.position(), s = o.lossyScale();
        const Rotation r = o.rotation();
        for (float v : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) hash.Number(v);
    });
    hash.Bytes(&objects, sizeof objects);
    if (const CharactersContainer* registry = e.FindFirst<CharactersContainer>(true)) {
        for (Team t : {Team::Blue, Team::Red}) {
            const int left = registry->TeamCharacterLeft(t);
            hash.Bytes(&left, sizeof left);
        }
    }
    return hash.h;
}

std::uint64_t PlayAndFingerprint() {
    HeadlessRunOptions options;
    options.level = 1;
    options.seed = 7;
    options.maxSeconds = kSeconds + 5.0;
    options.input = ParseInputScript(kInput, "fingerprint input");
    std::uint64_t print = 0;
    bool taken = false;
    options.onFrame = [&](Engine& e, double seconds) {
        if (!taken && seconds >= kSeconds) {
            print = Fingerprint(e);
            taken = true;
        }
        return taken;
    };
    RunLevelHeadless(options);
    EXPECT_TRUE(taken) << "the level ended before " << kSeconds << " s";
    return print;
}

std::string Hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

TEST(DeterminismFingerprint, LevelOnePlaysToTheRecordedFingerprint) {
    const std::uint64_t first = PlayAndFingerprint();
    const std::uint64_t second = PlayAndFingerprint();
    ASSERT_EQ(Hex(first), Hex(second))
        << "two runs with the same seed and input differ: the simulation is not deterministic";
    EXPECT_EQ(Hex(first), Hex(kLevelOneFingerprint))
        << "what level 1 simulates has changed. If that is meant, set kLevelOneFingerprint in " << __FILE__ << " to "
        << Hex(first) << " and say why in the commit message.";
}

}  // namespace
