// The first level built in code, and headless runs of it.

#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/content/BuiltinContent.h"
#include "game/crowd/CharactersSpawner.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/flow/HeadlessRun.h"
#include "game/flow/LevelsLibrary.h"
#include "game/progress/UserPreferences.h"
#include "platform/level_path.h"
#include "platform/navigation.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace phx;

TEST(Level0, IsA120UnitTrackWithTheCrowdTheControllerAndAnEnemySquad) {
    test::TempDataDir dir;
    BuiltinContent::Register();
    // Preferences are reset before the engine is made and again after the inner block has
    // destroyed it, so nothing from this level carries over into the next test.
    UserPreferences::ResetForNextEngine();
    {
        Engine e;
        e.LoadSceneNow(BuiltinContent::kFirstLevel);
        e.StepFrames(2);
        const LevelPath* path = e.FindFirst<LevelPath>();
        ASSERT_NE(path, nullptr);
        // The tolerance accepts any length from 118 to 122.
        EXPECT_NEAR(path->path().length(), 120.0f, 2.0f);
        // A bend (x changes) and a ramp (y changes).
        float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
        // Samples the track once per unit of distance, 121 points for a length of exactly 120. The
        // extremes start far outside the track, so the first sample replaces them.
        for (float s = 0; s <= path->path().length(); s += 1.0f) {
            const Vec3 p = path->path().PointAtDistance(s);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        // The spread in x is compared, not x itself, so a straight track that merely lies off
        // centre does not count as a bend.
        EXPECT_GT(maxX - minX, 4.0f);
        EXPECT_GT(maxY, 2.0f);
        const FollowerBehaviour* crowd = e.FindFirst<FollowerBehaviour>();
        ASSERT_NE(crowd, nullptr);
        EXPECT_EQ(crowd->WarriorsAmount(), 4);
        const CharactersContainer* registry = e.FindFirst<CharactersContainer>();
        ASSERT_NE(registry, nullptr);
        EXPECT_EQ(registry->TeamCharacterLeft(Team::Blue), 4);
        EXPECT_EQ(registry->TeamCharacterLeft(Team::Red), 5);
        // Covers both teams, the four soldiers and the five enemies counted above.
        for (Character* c : e.FindAll<Character>()) EXPECT_TRUE(c->GetComponent<NavigationAgent>()->isOnNavMesh());
    }
    UserPreferences::ResetForNextEngine();
    EXPECT_EQ(BuiltinContent::Catalogue().GetLevel(0)->scene, BuiltinContent::kFirstLevel);
}

namespace {
// Holds the stick left from 0.5 to 6 seconds, right until 12, then centred until the limit of 40.
// The fixed seed and script make two runs comparable.
HeadlessRunOptions Steering() {
    HeadlessRunOptions o;
    o.seed = 7;
    o.maxSeconds = 40;
    o.input = ParseInputScript("0.5 stick -1 0\n6 stick 1 0\n12 stick 0 0\n", "steer.txt");
    return o;
}
}  // namespace

TEST(HeadlessRun, SteersAlongLevel0AndRepeatsToTheLastSoldier) {
    test::TempDataDir dir;
    const HeadlessRunResult a = RunLevelHeadless(Steering());
    const HeadlessRunResult b = RunLevelHeadless(Steering());
    EXPECT_EQ(a.level, 1);
    // No fights yet: the crowd reaches the end of the track and the run gives up at the limit.
    EXPECT_EQ(a.outcome, "timeout");
    EXPECT_EQ(a.soldiers, 4);
    EXPECT_EQ(a.enemiesLeft, 5);
    EXPECT_NEAR(a.progress, 1.0f, 0.01f);
    // The whole JSON text is compared, so a difference in any field it prints fails the test, not
    // just one in the fields checked above.
    EXPECT_EQ(a.ToJson(), b.ToJson());
}

TEST(HeadlessRun, TheCommandPrintsOneJsonLineAndRejectsBadInput) {
    test::TempDataDir dir;
    const std::string input = dir.File("steer.txt");
    {
        // The inner block closes the file, which flushes it, before the command is started. A
        // child process reading it earlier could find it empty.
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(input.c_str(), "w"), &std::fclose);
        std::fputs("0.5 stick -1 0\n6 stick 1 0\n", f.get());
    }
    // Runs the built program through the shell and returns what it prints. Standard error is
    // merged into standard output, so error messages can be matched the same way as results.
    auto run = [&](const std::string& args) {
        std::string out;
        const std::string cmd =
            std::string(PHALANX_BINARY) + " play --headless --data-dir " + dir.path() + " " + args + " 2>&1";
        // The deleter is pclose, which also waits for the child to end. Lines longer than the
        // buffer arrive in pieces and are joined again in out.
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
        char buf[512];
        while (std::fgets(buf, sizeof buf, p.get())) out += buf;
        return out;
    };
    const std::string first = run("--json --seed 3 --max-seconds 30 --input " + input);
    const std::string second = run("--json --seed 3 --max-seconds 30 --input " + input);
    // The two runs are separate processes sharing one data folder, so the result may not depend on
    // memory or on anything the first run leaves behind.
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("{\"level\": 1, \"outcome\": \"timeout\""), std::string::npos) << first;

    const std::string bad = dir.File("bad.txt");
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(bad.c_str(), "w"), &std::fclose);
        std::fputs("1 tap\n2 jump\n", f.get());
    }
    const std::string err = run("--input " + bad);
    EXPECT_NE(err.find("bad.txt:2: expected 'tap'"), std::string::npos) << err;
}
