// A short soak: levels played one after another in one engine through the result panel's buttons
// leave the same live objects, components, routines, delayed calls, tweens and subscribers in every
// first frame of the same level. Kept to the left, the crowd wins level 1 and then falls into level
// 2's left hole, again and again: level 2 is reached once through "Next" and then through "Retry".

#include "app/Soak.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(Soak, LevelAfterLevelLeavesNothingBehind) {
    phx::test::TempDataDir dir;
    SoakOptions o;
    o.levels = 5;
    o.sampleAt = {2, 3, 4};
    o.play.dataDir = dir.path();
    o.play.maxSeconds = 120;
    o.play.input = phx::ParseInputScript("0.5 stick -1 0\n", "bot.txt");
    const SoakResult r = RunSoak(o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.levelsPlayed, 5);
    EXPECT_EQ(r.won, 1);
    EXPECT_EQ(r.lost, 4);
    ASSERT_EQ(r.samples.size(), 4u);
#ifndef NDEBUG
    // The engine checked its own lists at the end of every frame of the run.
    EXPECT_GT(r.frames, 1000u);
    EXPECT_EQ(r.checkedFrames, r.frames);
#endif
    const SoakSample& first = r.samples.front();
    EXPECT_EQ(first.scene, "levels/level-02");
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
