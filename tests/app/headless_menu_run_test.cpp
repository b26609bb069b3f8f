// Headless runs that start as a player does: through the main menu, the tutorial and the result panel,
// on level 1 and level 2 of the level files.

#include "app/HeadlessRun.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "platform/core/log.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace phx;

namespace {

HeadlessRunOptions ByHand(const char* input, double maxSeconds) {
    HeadlessRunOptions o;
    o.autoStart = false;
    o.seed = 5;
    o.maxSeconds = maxSeconds;
    o.input = ParseInputScript(input, "menu.txt");
    return o;
}

constexpr const char* kBuyAndStart =
    "0.5 tap Crowd Size\n"
    "1.0 tap Tap To Play\n"
    "1.5 tap\n";
constexpr const char* kJustStart =
    "1.0 tap Tap To Play\n"
    "1.5 tap\n";
// Kept to the left, the side that grows the crowd on both levels.
constexpr const char* kSteerAndGoOn =
    "2.0 stick -1 0\n"
    "40.0 tap Next\n"
    "45.0 tap Tap To Play\n"
    "45.5 tap\n";

}  // namespace

TEST(HeadlessMenuRun, WithoutTapsTheLevelWaitsOnItsMainMenu) {
    const HeadlessRunResult r = RunLevelHeadless(ByHand("", 10.0));
    EXPECT_EQ(r.outcome, "timeout");
    EXPECT_EQ(r.level, 1);
    EXPECT_EQ(r.progress, 0.0f);
    EXPECT_EQ(r.coins, 50);
    // Only the tutorial tap is missing: the crowd still waits.
    const HeadlessRunResult menuOnly = RunLevelHeadless(ByHand("1.0 tap Tap To Play\n", 10.0));
    EXPECT_EQ(menuOnly.progress, 0.0f);
}

TEST(HeadlessMenuRun, TheSavedCoinsBuyABiggerCrowdForLevelOne) {
    const HeadlessRunResult plain = RunLevelHeadless(ByHand(kJustStart, 1.8));  // before the first gate
    const HeadlessRunResult bought = RunLevelHeadless(ByHand(kBuyAndStart, 1.8));
    EXPECT_EQ(plain.level, 1);
    EXPECT_GT(plain.progress, 0.0f) << "the taps started the crowd";
    EXPECT_EQ(plain.soldiers, 4);
    EXPECT_EQ(plain.coins, 50);
    EXPECT_EQ(bought.soldiers, 7);
    EXPECT_EQ(bought.coins, 0);
}

TEST(HeadlessMenuRun, TheCompletedPanelsButtonPlaysOnIntoLevelTwo) {
    const std::string input = std::string(kBuyAndStart) + kSteerAndGoOn;
    std::vector<int> kept;  // soldiers at each level's castle
    const HeadlessRunResult a =
        RunLevelHeadless(ByHand(input.c_str(), 120.0), [&](const HeadlessRunResult& r) { kept.push_back(r.soldiers); });
    EXPECT_EQ(a.levelsPlayed, 2);
    EXPECT_EQ(a.level, 2);
    EXPECT_EQ(a.outcome, "won");
    ASSERT_EQ(kept.size(), 2u);
    // Both levels pay 200 and 2 coins for each soldier at the castle.
    EXPECT_EQ(a.coins, 50 - 50 + 200 + 2 * kept[0] + 200 + 2 * kept[1]);
    EXPECT_EQ(a.ToJson(), RunLevelHeadless(ByHand(input.c_str(), 120.0)).ToJson());
}

TEST(HeadlessMenuRun, ATapOnAButtonNotOnScreenIsSkippedWithOneShortLine) {
    log::LogCapture capture;
    const std::string name = "Nope\x1b[2J" + std::string(5000, 'x');
    const HeadlessRunResult r = RunLevelHeadless(ByHand(("1.0 tap " + name + "\n").c_str(), 3.0));
    EXPECT_EQ(r.progress, 0.0f) << "nothing was tapped";
    const log::Line* warning = nullptr;
    for (const log::Line& line : capture.lines())
        if (line.text.find("no button named 'Nope") != std::string::npos) warning = &line;
    ASSERT_NE(warning, nullptr);
    EXPECT_LT(warning->text.size(), 200u) << warning->text;
    EXPECT_EQ(warning->text.find('\x1b'), std::string::npos) << "the name is escaped";
}
