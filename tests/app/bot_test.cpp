// The balancing bot: its choices at a double gate by skill, the same game for the same seed, and the
// same report whatever the number of worker processes.

#include "app/BotPlayer.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/obstacles/ActionGate.h"
#include "game/progress/UserPreferences.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <memory>
#include <string>

using namespace phx;

namespace {

// Which half of the first double gate the crowd took, and which would have given more soldiers.
struct GateChoice {
    bool seen = false;
    bool tookBetter = false;
};

GateChoice PlayFirstDoubleGate(float skill, std::uint32_t seed) {
    BotPlayer bot(skill, seed, 1);
    GateChoice choice;
    int before = 0;
    bool betterLeft = false;
    HeadlessRunOptions options;
    options.level = 1;
    options.seed = seed;
    options.maxSeconds = 60.0;
    options.startScene = BotRun::kFileStart;
    options.onFrame = [&](Engine& engine, double seconds) {
        const bool over = bot.OnFrame(engine, seconds);
        FollowerBehaviour* crowd = engine.FindFirst<FollowerBehaviour>();
        // The first double gate along the track only: the others wait their turn.
        ActionGate* first = nullptr;
        for (ActionGate* gate : engine.FindAll<ActionGate>())
            if (!gate->IsSingle() && (!first || gate->gameObject().position().z < first->gameObject().position().z))
                first = gate;
        for (ActionGate* gate : {first}) {
            if (!gate || choice.seen || !crowd) continue;
            if (!gate->used) {
                before = crowd->WarriorsAmount();
                betterLeft = gate->leftGate.Caluclate(before) > gate->rightGate.Caluclate(before);
                continue;
            }
            choice.seen = true;
            const bool tookLeft = &gate->SelectGate(crowd->gameObject()) == &gate->leftGate;
            choice.tookBetter = tookLeft == betterLeft;
        }
        return over || choice.seen;
    };
    RunLevelHeadless(options);
    return choice;
}

TEST(BotTest, AtFullSkillTakesTheBetterHalfAndWithoutSkillNeverSteers) {
    for (std::uint32_t seed : {1u, 2u}) {
        const GateChoice sharp = PlayFirstDoubleGate(1.0f, seed);
        ASSERT_TRUE(sharp.seen) << "the first level has no double gate the crowd passes";
        EXPECT_TRUE(sharp.tookBetter) << seed;
    }
    // Standing still the crowd runs down the middle, which is the right half: the worse one of level 1's
    // first gate.
    const GateChoice still = PlayFirstDoubleGate(0.0f, 1);
    ASSERT_TRUE(still.seen);
    EXPECT_FALSE(still.tookBetter);
}

TEST(BotTest, TheSameSeedAndSkillPlayTheSameGame) {
    const HeadlessRunResult a = PlayWithBot({1, 7, 0.5f, 120.0});
    const HeadlessRunResult b = PlayWithBot({1, 7, 0.5f, 120.0});
    EXPECT_EQ(a.ToJson(), b.ToJson());
    EXPECT_NE(a.outcome, "timeout");
}

std::string RunBot(const std::string& args) {
    const std::string command = std::string("'") + PHALANX_BINARY + "' bot " + args + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    return out;
}

TEST(BotTest, TheReportIsTheSameWhateverTheNumberOfWorkers) {
    const std::string one = RunBot("--levels 1 --seeds 3 --skill 0.5 --json --jobs 1");
    const std::string three = RunBot("--levels 1 --seeds 3 --skill 0.5 --json --jobs 3");
    EXPECT_EQ(one.rfind("{\"level\": 1, \"runs\": 3, \"winRate\": ", 0), 0u) << one;
    EXPECT_EQ(one, three);
    EXPECT_NE(RunBot("--levels 0-2").find("is not N or A-B"), std::string::npos);
}

TEST(BotTest, AChartThatCannotBeWrittenKeepsTheResults) {
    const std::string out = RunBot("--levels 1 --seeds 1 --json --jobs 1 --chart /dev/full 2>&1; echo status $?");
    EXPECT_EQ(out.rfind("{\"level\": 1, \"runs\": 1, \"winRate\": ", 0), 0u) << out;
    EXPECT_NE(out.find("cannot write the chart '/dev/full'"), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
}

// A balancing run spread over four shards and merged is the run itself, byte for byte: its table, its
// --json lines and its chart. A merge missing a shard says which.
TEST(BotTest, FourShardsMergedAreTheWholeRun) {
    const test::TempDataDir dir;
    const std::string base = dir.path() + "/";
    const std::string run = "--levels 1-2 --seeds 3 --skill 0.5 --jobs 2";
    const std::string whole = RunBot(run + " --json --chart '" + base + "whole.svg'");
    const std::string table = RunBot(run);
    std::string files;
    for (int k = 1; k <= 4; ++k) {
        const std::string file = base + "shard-" + std::to_string(k) + ".jsonl";
        std::ofstream(file) << RunBot(run + " --json --shard " + std::to_string(k) + "/4");
        files += " '" + file + "'";
    }
    EXPECT_EQ(whole.rfind("{\"level\": 1, \"runs\": 3, ", 0), 0u) << whole;
    EXPECT_NE(whole.find("\"peak\": "), std::string::npos) << whole;
    EXPECT_EQ(RunBot("merge" + files + " --json --chart '" + base + "merged.svg'"), whole);
    EXPECT_EQ(RunBot("merge" + files), table);
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(read(base + "whole.svg").empty());
    EXPECT_EQ(read(base + "merged.svg"), read(base + "whole.svg"));
    EXPECT_NE(RunBot("merge '" + base + "shard-1.jsonl' '" + base + "shard-2.jsonl'").find("shard 3/4 is missing"),
              std::string::npos);
}

}  // namespace
