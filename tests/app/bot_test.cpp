// The balancing bot: its choices at a double gate by skill, the same game for the same seed, and the
// same report whatever the number of worker processes.

#include "app/BotPlayer.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/obstacles/ActionGate.h"
#include "game/progress/UserPreferences.h"

#include <gtest/gtest.h>

#include <array>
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
        for (ActionGate* gate : engine.FindAll<ActionGate>()) {
            if (gate->IsSingle() || choice.seen || !crowd) continue;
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

}  // namespace
