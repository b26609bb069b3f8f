/*
 * Runs tweens on a headless engine whose frame time the tests set, and compares the values that
 * each frame delivers with worked-out ones. The fixture subscribes two callables, one collecting
 * values and one counting completions. Take() empties the collected values, so a check sees only
 * what arrived since the last one. Start() and StartReverse() already deliver values before any
 * frame is stepped, and the engine's frames then drive the run until it completes or its host goes
 * away.
 */
#include "game/util/SimpleTween.h"

#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class Host : public phx::Component {};

class SimpleTweenTest : public ::testing::Test {
protected:
    // The engine is declared before the host, so it exists when the host is created from it. The
    // two callables have default initializers, so they are already set when the body subscribes
    // their addresses.
    SimpleTweenTest() : host(engine.CreateObject("Host").AddComponent<Host>()) {
        // A quarter second is exact in binary, so the tests can compare whole vectors of floats
        // with ==. A tween of 1 s takes four such frames.
        engine.SetHeadlessFrameTime(0.25f);
        tween.update.SubscribeCallable(&record);
        tween.completed.SubscribeCallable(&finish);
    }

    // The values received so far, and clears them: what one frame delivered.
    std::vector<float> Take() { return std::exchange(values, {}); }

    phx::Engine engine;
    Host& host;
    SimpleTween tween;
    std::vector<float> values;
    int completions = 0;
    std::function<void(float)> record = [this](float v) { values.push_back(v); };
    std::function<void()> finish = [this] { ++completions; };
};

using Frames = std::vector<std::vector<float>>;

}  // namespace

TEST_F(SimpleTweenTest, ForwardAndReverseFrameByFrame) {
    tween.from = 10;
    tween.to = 20;
    tween.time = 1;
    struct Case {
        Easings::Functions ease;
        bool reverse;
        Frames frames;  // the start's values, then each frame's
    };
    // The quadratic values follow from t squared: at t = 0.25 the forward run gives 10 + 10 *
    // 0.0625 = 10.625, and the reverse run gives 20 - 0.625 = 19.375.
    const Case cases[] = {
        {Easings::Functions::Linear, false, {{10, 10}, {12.5f}, {15}, {17.5f}, {20}}},
        {Easings::Functions::Linear, true, {{20, 20}, {17.5f}, {15}, {12.5f}, {10}}},
        // A reverse run mirrors the value: a slow start forward is a slow leave of `to` backward.
        {Easings::Functions::QuadraticEaseIn, false, {{10, 10}, {10.625f}, {12.5f}, {15.625f}, {20}}},
        {Easings::Functions::QuadraticEaseIn, true, {{20, 20}, {19.375f}, {17.5f}, {14.375f}, {10}}},
    };
    for (const Case& c : cases) {
        tween.easeFunction = c.ease;
        if (c.reverse)
            tween.StartReverse(host);
        else
            tween.Start(host);
        Frames got{Take()};
        EXPECT_TRUE(tween.isBusy);
        // The count is checked before every step, so a completion earlier than the fourth frame
        // fails the case.
        for (int f = 1; f < 5; ++f) {
            EXPECT_EQ(completions, 0);
            engine.StepFrames(1);
            got.push_back(Take());
        }
        EXPECT_EQ(got, c.frames) << static_cast<int>(c.ease) << (c.reverse ? " reverse" : " forward");
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tween.isBusy);
        // Two further frames must deliver nothing, which shows that the finished run is gone
        // before the next case reuses the same tween.
        engine.StepFrames(2);
        EXPECT_TRUE(Take().empty());
        completions = 0;
    }
}

TEST_F(SimpleTweenTest, ZeroTimeFinishesInTheStartingFrame) {
    tween.from = 3;
    tween.to = 7;
    tween.Start(host);
    EXPECT_EQ(Take(), (std::vector<float>{3, 7}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.isBusy);
}

TEST_F(SimpleTweenTest, DelayCountsFramesBeforeTheTween) {
    // With frames of 0.2 s the 0.5 s delay ends on the third frame. The 0.1 s overshoot is not
    // carried into the tween: one frame later the value is 10 + 10 * 0.2 = 12, not 13.
    engine.SetHeadlessFrameTime(0.2f);
    tween.from = 10;
    tween.to = 20;
    tween.time = 1;
    tween.delay = 0.5f;
    tween.Start(host);
    EXPECT_EQ(Take(), (std::vector<float>{10}));
    engine.StepFrames(2);  // 0.4 s: still waiting
    EXPECT_TRUE(Take().empty());
    engine.StepFrames(1);  // 0.6 s reached: the tween begins with t from 0
    EXPECT_EQ(Take(), (std::vector<float>{10}));
    engine.StepFrames(1);
    const auto v = Take();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_FLOAT_EQ(v[0], 12.0f);

    // A reverse run never waits for the delay.
    SimpleTween back;
    back.from = 0;
    back.to = 1;
    back.time = 1;
    back.delay = 5;
    std::vector<float> seen;
    std::function<void(float)> see = [&](float x) { seen.push_back(x); };
    back.update.SubscribeCallable(&see);
    back.StartReverse(host);
    engine.StepFrames(1);
    // Two values come from the start and one from the stepped frame. Waiting out the 5 s delay
    // would have left this count short.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SimpleTweenTest, StopsWithItsComponentsObject) {
    tween.from = 0;
    tween.to = 1;
    tween.time = 1;
    tween.Start(host);
    engine.StepFrames(1);
    Take();
    host.gameObject().SetActive(false);
    // Eight frames are 2 s, twice the length of the tween, so a run that was still alive would
    // have completed by now.
    engine.StepFrames(8);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tween.isBusy);  // left set: the run was cut, not finished

    // Destroyed: the same.
    auto& other = engine.CreateObject("Other").AddComponent<Host>();
    SimpleTween second;
    second.time = 1;
    int secondDone = 0;
    std::function<void()> done = [&] { ++secondDone; };
    second.completed.SubscribeCallable(&done);
    second.Start(other);
    engine.Destroy(other.gameObject());
    engine.StepFrames(8);
    EXPECT_EQ(secondDone, 0);
    EXPECT_TRUE(second.isBusy);
}

TEST_F(SimpleTweenTest, ClearingUpdatesKeepsTheRunAndItsCompletion) {
    tween.from = 0;
    tween.to = 1;
    tween.time = 1;
    tween.Start(host);
    engine.StepFrames(1);
    tween.ClearUpdateCallbacks();
    Take();
    // Three frames would finish the run. The completion still arrives because only the update
    // subscribers were removed.
    engine.StepFrames(4);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.isBusy);
}

TEST_F(SimpleTweenTest, OverlappingRunsBothReport) {
    tween.from = 0;
    tween.to = 4;
    tween.time = 1;
    tween.Start(host);
    engine.StepFrames(1);
    tween.Start(host);  // not refused
    // The first start gives 0, 0, its first frame gives 4 * 0.25 = 1, and the second start gives
    // 0, 0 again. The second run is one frame behind, so it completes one frame after the first.
    EXPECT_EQ(Take(), (std::vector<float>{0, 0, 1, 0, 0}));
    engine.StepFrames(3);  // the first finishes at 1 s
    EXPECT_EQ(completions, 1);
    engine.StepFrames(1);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(tween.isBusy);
}
