// The window's pacing: steady deadlines one frame apart, late frames starting afresh, no target no wait.

#include "platform/core/frame_pacer.h"

#include <gtest/gtest.h>

using namespace phx;
using namespace std::chrono_literals;

namespace {

TEST(FramePacer, DeadlinesStayOneFrameApartWhateverEachFrameTook) {
    FramePacer pacer;
    const auto t0 = FramePacer::Clock::time_point{} + 10s;
    EXPECT_EQ(pacer.Next(t0, 50), t0) << "the first frame goes at once";
    // Frames of 5, 15 and 19 ms at 50 a second each wait for the next 20 ms mark.
    EXPECT_EQ(pacer.Next(t0 + 5ms, 50), t0 + 20ms);
    EXPECT_EQ(pacer.Next(t0 + 35ms, 50), t0 + 40ms);
    EXPECT_EQ(pacer.Next(t0 + 59ms, 50), t0 + 60ms);
    // A frame a little late goes at once and the next deadline keeps the old rhythm.
    EXPECT_EQ(pacer.Next(t0 + 90ms, 50), t0 + 90ms);
    EXPECT_EQ(pacer.Next(t0 + 91ms, 50), t0 + 100ms);
    // A frame more than a frame late starts a new rhythm from its end.
    EXPECT_EQ(pacer.Next(t0 + 300ms, 50), t0 + 300ms);
    EXPECT_EQ(pacer.Next(t0 + 301ms, 50), t0 + 320ms);
}

TEST(FramePacer, WithoutATargetRateAFrameNeverWaits) {
    FramePacer pacer;
    const auto t0 = FramePacer::Clock::time_point{} + 1s;
    for (int fps : {0, -1}) {
        EXPECT_EQ(pacer.Next(t0, fps), t0);
        EXPECT_EQ(pacer.Next(t0 + 1ms, fps), t0 + 1ms);
    }
    // A target set later counts one frame from the last frame that had none.
    EXPECT_EQ(pacer.Next(t0 + 2ms, 100), t0 + 11ms);
}

}  // namespace
