// A short soak: levels played one after another in one engine through the result panel's button
// leave the same live objects, components, routines, delayed calls, tweens and subscribers in every
// level's first frame.

#include "app/Soak.h"
#include "game/content/BuiltinContent.h"
#include "platform/input.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(Soak, LevelAfterLevelLeavesNothingBehind) {
    phx::test::TempDataDir dir;
    SoakOptions o;
    o.levels = 4;
    o.sampleAt = {1, 2, 3};
    o.play.startScene = BuiltinContent::kStartupScene;
    o.play.dataDir = dir.path();
    o.play.maxSeconds = 120;
    o.play.input = phx::ParseInputScript("0.5 stick -1 0\n5 stick 1 0\n10 stick 0 0\n", "bot.txt");
    const SoakResult r = RunSoak(o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.levelsPlayed, 4);
    EXPECT_EQ(r.won + r.lost, 4);
    ASSERT_EQ(r.samples.size(), 4u);
    const SoakSample& first = r.samples.front();
    EXPECT_GT(first.objects, 0u);
    EXPECT_GT(first.subscribers, 0u);
    for (const SoakSample& s : r.samples) {
        SCOPED_TRACE("after " + std::to_string(s.level) + " levels");
        EXPECT_EQ(s.scene, first.scene);
        EXPECT_EQ(s.objects, first.objects);
        EXPECT_EQ(s.components, first.components);
        EXPECT_EQ(s.routines, first.routines);
        EXPECT_EQ(s.delayedCalls, first.delayedCalls);
        EXPECT_EQ(s.tweens, first.tweens);
        EXPECT_EQ(s.subscribers, first.subscribers);
        EXPECT_GT(s.residentBytes, 0u);
    }
}

}  // namespace
