// Headless runs of level 1 (content/levels/level-01: three gates whose left halves grow the crowd,
// then one squad), called directly and through the built binary, and the rules of a run on a small
// level whose enemies die on cue.

#include "app/HeadlessRun.h"
#include "game/combat/Character.h"
#include "game/combat/Health.h"
#include "game/flow/GameAction.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/flow/RestartScene.h"
#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/json.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "platform/kits/kit_record.h"
#include "platform/content/content.h"
#include "platform/content/json.h"
#include "platform/content/storage.h"
#include "support/level_fixture.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

using namespace phx;

namespace {

void WriteSave(const std::string& folder, std::int32_t levelId) {
    PlayerData data;
    data.levelId = levelId;
    Storage::WriteFileAtomic(folder + "/userPreferences.dat", UserPreferences::Encode(data));
}

HeadlessRunOptions Short(std::string dataDir = "") {
    HeadlessRunOptions o;
    o.maxSeconds = 2;
    o.dataDir = std::move(dataDir);
    return o;
}

// What level 1 (content/levels/level-01) pays for each soldier that reaches its castle.
constexpr int kLevelOneCoinsPerSoldier = 2;

// Left through every gate, then back to the middle for the fight.
HeadlessRunOptions Steering() {
    HeadlessRunOptions o;
    o.seed = 7;
    o.maxSeconds = 40;
    o.input = ParseInputScript("0.5 stick -1 0\n14 stick 1 0\n15.5 stick 0 0\n", "steer.txt");
    return o;
}
}  // namespace

TEST(HeadlessRun, SteersThroughLevelOneAndRepeatsToTheLastSoldier) {
    test::TempDataDir dir;
    const HeadlessRunResult a = RunLevelHeadless(Steering());
    const HeadlessRunResult b = RunLevelHeadless(Steering());
    EXPECT_EQ(a.level, 1);
    // The crowd beats the squad four fifths along the track, short of its end.
    EXPECT_EQ(a.outcome, "won");
    EXPECT_GE(a.soldiers, 1);
    EXPECT_EQ(a.enemiesLeft, 0);
    EXPECT_GT(a.progress, 0.7f);
    EXPECT_LT(a.progress, 1.0f);
    EXPECT_LT(a.seconds, 40.0);
    // The doors fell and the prize was paid on top of the starting coins, with level 1's coins for
    // every soldier at the castle.
    EXPECT_EQ(a.coins, PlayerData{}.Coins + 200 + kLevelOneCoinsPerSoldier * a.soldiers);
    EXPECT_EQ(a.ToJson(), b.ToJson());
}

TEST(HeadlessRun, LevelOneIsWonKeepingLeftOrRightTheSameEachTimeAndTheLeftKeepsMore) {
    struct Case {
        const char* script;
        const char* outcome;
    };
    // Level 1 teaches: both halves of its gates grow the crowd enough for the squad, the left ones
    // (x3, x2) more than the right (+5, +8).
    int kept[2] = {0, 0};
    int i = 0;
    for (const Case& c : {Case{"1 stick -1 0\n", "won"}, Case{"1 stick 1 0\n", "won"}}) {
        HeadlessRunOptions o;
        o.seed = 1;
        o.maxSeconds = 60;
        o.input = ParseInputScript(c.script, "side.txt");
        const HeadlessRunResult first = RunLevelHeadless(o);
        const HeadlessRunResult again = RunLevelHeadless(o);
        EXPECT_EQ(first.outcome, c.outcome) << c.script;
        EXPECT_EQ(first.ToJson(), again.ToJson()) << c.script;
        if (first.outcome == "lost") {
            EXPECT_EQ(first.soldiers, 0);
            EXPECT_GT(first.enemiesLeft, 0);
            EXPECT_EQ(first.coins, PlayerData{}.Coins);
        } else {
            EXPECT_EQ(first.enemiesLeft, 0);
            EXPECT_EQ(first.coins, PlayerData{}.Coins + 200 + kLevelOneCoinsPerSoldier * first.soldiers);
        }
        kept[i++] = first.soldiers;
    }
    EXPECT_GT(kept[0], kept[1]);
}

TEST(HeadlessRun, TheCommandPrintsOneJsonLineAndRejectsBadInput) {
    test::TempDataDir dir;
    const std::string input = dir.File("steer.txt");
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(input.c_str(), "w"), &std::fclose);
        std::fputs("0.5 stick -1 0\n14 stick 1 0\n15.5 stick 0 0\n", f.get());
    }
    // A win saves the next level: each run plays in a data folder of its own, as a new player would.
    int runs = 0;
    auto run = [&](const std::string& args) {
        std::string out;
        const std::string folder = dir.File("player" + std::to_string(++runs));
        std::filesystem::create_directories(folder);
        const std::string cmd =
            std::string(PHALANX_BINARY) + " play --headless --data-dir " + folder + " " + args + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
        char buf[512];
        while (std::fgets(buf, sizeof buf, p.get())) out += buf;
        return out;
    };
    const std::string first = run("--json --seed 3 --max-seconds 30 --input " + input);
    const std::string second = run("--json --seed 3 --max-seconds 30 --input " + input);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("{\"level\": 1, \"outcome\": \"won\""), std::string::npos) << first;
    const JsonValue line = JsonValue::Parse(first.substr(first.rfind("{\"level\"")));
    EXPECT_EQ(line.Find("coins")->AsInteger(),
              PlayerData{}.Coins + 200 + kLevelOneCoinsPerSoldier * line.Find("soldiers")->AsInteger())
        << first;
    const std::string shortRun = run("--json --seed 3 --max-seconds 5 --input " + input);
    EXPECT_NE(shortRun.find("\"outcome\": \"timeout\""), std::string::npos) << shortRun;

    const std::string bad = dir.File("bad.txt");
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(bad.c_str(), "w"), &std::fclose);
        std::fputs("1 tap\n2 jump\n", f.get());
    }
    const std::string err = run("--input " + bad);
    EXPECT_NE(err.find("bad.txt:2: expected 'tap'"), std::string::npos) << err;
}

TEST(HeadlessRun, WithoutAFolderItPlaysInATemporaryOneAndLeavesTheSettingAlone) {
    test::TempDataDir dir;  // stands for the player's folder
    WriteSave(dir.path(), 2);
    const std::vector<std::string> before = dir.Names();

    const HeadlessRunResult fresh = RunLevelHeadless(Short());
    EXPECT_EQ(fresh.level, 1);  // a new game, not the player's level 3
    EXPECT_EQ(fresh.coins, PlayerData{}.Coins);
    EXPECT_EQ(dir.Names(), before);
    EXPECT_EQ(Storage::ConfiguredDataDir(), dir.path());
    EXPECT_FALSE(Storage::DataDirIsScratch());  // the player's folder is flushed to disk again

    const HeadlessRunResult given = RunLevelHeadless(Short(dir.path()));
    EXPECT_EQ(given.level, 3);
    EXPECT_TRUE(Storage::FileExists(dir.File(std::string(kKitRecordFile))));
}

TEST(HeadlessRun, ReportsTheLevelPlayedForAnySavedIndex) {
    test::TempDataDir dir;
    const struct {
        std::int32_t saved;
        int reported;
    } cases[] = {
        {0, 1},
        {4, 5},
        {-5, 1},  // the catalogue plays its first level
        {std::numeric_limits<std::int32_t>::min(), 1},
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        WriteSave(dir.path(), c.saved);
        EXPECT_EQ(RunLevelHeadless(Short(dir.path())).level, c.reported) << "saved index " << c.saved;
        // The stored value stays as it was: only a win moves it.
        EXPECT_EQ(UserPreferences::ReadSaveFile(dir.File("userPreferences.dat")).levelId, c.saved);
    }
}

TEST(HeadlessRun, TheSavedLevelPicksALevelFile) {
    test::TempDataDir dir;
    const struct {
        std::int32_t saved;
        const char* scene;
    } cases[] = {
        {0, "levels/level-01"},  {2, "levels/level-03"},
        {29, "levels/level-30"}, {30, "levels/level-21"},  // past the list, the repeatable levels take turns
        {31, "levels/level-22"}, {40, "levels/level-21"},
    };
    for (const auto& c : cases) {
        WriteSave(dir.path(), c.saved);
        HeadlessRunOptions o;
        o.dataDir = dir.path();
        o.maxSeconds = 2;
        std::string scene;
        o.onFrame = [&](Engine&, double) {
            scene = LoadingCanvasController::Current();
            return true;
        };
        const HeadlessRunResult r = RunLevelHeadless(o);
        EXPECT_EQ(scene, c.scene) << "saved index " << c.saved;
        EXPECT_EQ(r.level, c.saved + 1) << "saved index " << c.saved;
    }
}

TEST(HeadlessRun, AReloadWithDevelopmentAidsStartsTheLevelAgain) {
    RestartScene::devMode = true;
    HeadlessRunOptions o = Short();
    o.maxSeconds = 4;
    o.input = ParseInputScript("1 key r\n", "reload.txt");
    const HeadlessRunResult r = RunLevelHeadless(o);
    RestartScene::devMode = false;
    EXPECT_EQ(r.outcome, "timeout");
    EXPECT_GT(r.progress, 0.05f);  // the reloaded crowd runs
    EXPECT_LT(r.seconds, 3.5);  // counted from the second start
}

namespace {

// Kills every counted enemy `at` seconds into the run and, when `doors`, drops the castle doors.
class Executioner : public Component {
public:
    double at = 1.0;
    bool doors = true;
    void Update() override {
        if (done || engine().clock().time < at) return;
        done = true;
        for (Character* c : engine().FindAll<Character>())
            if (c->GetTeam() == Team::Red) c->GetHealth()->Kill();
        if (doors) GameAction::OnDoorsDestroyed.Raise();
    }

private:
    bool done = false;
};

class HeadlessWinTest : public test::LevelFixture {
protected:
    HeadlessRunResult Play(bool doors) {
        BuildLevel(test::LevelOptions{.length = 200.0f, .startingAmount = 3});
        Squad(2, 150.0f);
        engine.Build([&] {
            auto& e = engine.CreateObject("Executioner").AddComponent<Executioner>();
            e.doors = doors;
        });
        HeadlessRunOptions o;
        o.maxSeconds = 8;
        return PlayLoadedLevel(engine, o);
    }
};

}  // namespace

TEST_F(HeadlessWinTest, AWonRunGoesOnUntilThePrizeIsPaid) {
    const int coinsBefore = Currency::Money();
    const HeadlessRunResult r = Play(/*doors=*/true);
    EXPECT_EQ(r.outcome, "won");
    EXPECT_EQ(r.enemiesLeft, 0);
    EXPECT_EQ(r.coins, coinsBefore + controller->winPrize);
    EXPECT_NEAR(r.seconds, 1.0, 0.1);  // the win, not the payment
    // The run stopped at the payment: the doors plus the prize's delay, not the limit.
    EXPECT_LT(engine.clock().time, 1.0 + GameController::kPrizeDelaySeconds + 0.5);
}

TEST_F(HeadlessWinTest, WithoutTheDoorsThePrizeNeverComesAndTheRunEndsAtItsLimit) {
    const int coinsBefore = Currency::Money();
    const HeadlessRunResult r = Play(/*doors=*/false);
    EXPECT_EQ(r.outcome, "won");
    EXPECT_EQ(r.coins, coinsBefore);
    EXPECT_GE(engine.clock().time, 8.0);
}

TEST(HeadlessRun, AReplayStopsWhereItsRecordingsWindowClosed) {
    test::TempDataDir dir;
    // Three seconds of recorded frames on the menu, then the window closed: the replay must not
    // play on past them with the fixed step.
    std::string recording;
    for (int i = 0; i < 180; ++i) recording += "frame 0.0166666675\n";
    recording += "end\n";
    HeadlessRunOptions o;
    o.maxSeconds = 60;
    o.input = ParseInputScript(recording, "rec.txt");
    o.TakeRecordedFrames();
    const HeadlessRunResult r = RunLevelHeadless(o);
    EXPECT_EQ(r.outcome, "closed");
    EXPECT_LT(r.seconds, 3.1);
}

TEST(HeadlessRun, ARunWhoseSavesFailedSaysSo) {
    test::TempDataDir dir;
    Storage::SetBeforeRenameHookForTests([](const std::string&) { throw StorageError("the disk is full"); });
    const HeadlessRunResult r = RunLevelHeadless(Steering());
    Storage::SetBeforeRenameHookForTests({});
    EXPECT_EQ(r.outcome, "won");
    EXPECT_FALSE(r.saved);
    EXPECT_NE(r.ToJson().find(", \"saved\": false}"), std::string::npos) << r.ToJson();
    EXPECT_NE(r.ToSentence().find("could not be saved"), std::string::npos);
    EXPECT_TRUE(RunLevelHeadless(Steering()).saved);
}

TEST(HeadlessRun, TheJsonLineHasOnlyFiniteNumbers) {
    HeadlessRunResult r;
    r.outcome = "timeout";
    r.progress = -std::numeric_limits<float>::quiet_NaN();
    r.seconds = std::numeric_limits<double>::infinity();
    const JsonValue v = JsonValue::Parse(r.ToJson());
    EXPECT_EQ(v.Find("progress")->AsNumber(), 0.0);
    EXPECT_EQ(v.Find("seconds")->AsNumber(), 0.0);
}

TEST(HeadlessRun, ASecondGameOnTheSameDataFolderIsRefusedOrWaits) {
    test::TempDataDir dir;
    const std::string folder = dir.File("player");
    const auto play = [&](const std::string& extra) {
        return std::string(PHALANX_BINARY) + " play --headless --max-seconds 1 --json --data-dir " + folder + " " +
            extra + " 2>&1; echo status $?";
    };
    const auto output = [](FILE* p) {
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        return out;
    };
    std::string refused;
    std::unique_ptr<FILE, int (*)(FILE*)> waiting(nullptr, &pclose);
    {
        const Storage::FolderLock first(folder, false);  // a game playing on the folder
        EXPECT_THROW(Storage::FolderLock(folder, false), Storage::FolderInUseError);
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(play("").c_str(), "r"), &pclose);
        refused = output(p.get());
        // Started while the folder is held; it plays once the first game ends (here, its lock goes).
        waiting.reset(popen(play("--wait-data-dir").c_str(), "r"));
    }
    const std::string waited = output(waiting.get());
    EXPECT_NE(refused.find("the data folder is in use by another game"), std::string::npos) << refused;
    EXPECT_NE(refused.find("status 1"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("\"outcome\""), std::string::npos) << refused;
    EXPECT_NE(waited.find("\"outcome\": \"timeout\""), std::string::npos) << waited;
    EXPECT_NE(waited.find("status 0"), std::string::npos) << waited;
}

TEST(HeadlessRun, ALevelThatCannotLoadIsAnErrorNamingItsFile) {
    namespace fs = std::filesystem;
    test::TempDataDir dir;
    const std::string root = dir.File("content");
    fs::copy(PHALANX_CONTENT_DIR, root, fs::copy_options::recursive);
    Storage::WriteFileAtomic(root + "/levels/empty.json", R"({"scene": [{"name": "Nothing"}]})");
    const struct {
        const char* scene;  // the catalogue's first level
        const char* message;
    } cases[] = {
        {"levels/empty", "levels/empty.json: the level did not load: the scene has no GameController"},
        {"levels/missing", "there is no plain file"},  // refused with the catalogue, naming it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Storage::WriteFileAtomic(
            root + "/assets/catalogue.json",
            std::string(R"({"asset": "LevelsLibrary", "levels": [{"scene": ")") + c.scene + "\"}]}");
        Content::SetRoot(root);
        std::string error;
        try {
            RunLevelHeadless(Short());
        } catch (const std::exception& e) {
            error = e.what();
        }
        Content::SetRoot(PHALANX_CONTENT_DIR);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
