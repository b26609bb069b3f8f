// Tweens driven by a headless engine: eases, loops, kill, restart, targets, sequences, clocks.

#include "platform/animation/tween.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Counts allocations for the check that advancing allocates nothing. Weak, so a counting
// allocator defined elsewhere in the test program takes precedence (that test then skips);
// left out under AddressSanitizer, which keeps its own.
#if !defined(__SANITIZE_ADDRESS__)
namespace {
// Atomic, because the replaced operators serve the whole program and any thread may allocate.
std::atomic<long> g_allocations{0};
}
__attribute__((weak)) void* operator new(std::size_t n) {
    // Counted before the attempt, so a failed allocation counts too.
    ++g_allocations;
    // malloc may return null for size zero, which would look like a failure here, while operator
    // new must return a valid pointer. Hence at least one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once and fails in the same
// way.
__attribute__((weak)) void* operator new[](std::size_t n) { return ::operator new(n); }
// Memory from the operators above comes from malloc, so every form of delete has to be replaced as
// well and end in free.
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Tells AdvancingAllocatesNothing that there is a counter to read; without it that test skips.
#define PHALANX_COUNTING_ALLOCATOR 1
#endif

using namespace phx;

namespace {

// Runs a function in its object's every-frame moment (step 3, before tweens advance).
class Driver : public Component {
public:
    std::function<void()> onUpdate;
    void Update() override {
        // Calling an empty std::function throws, and the engine may update the component before a
        // test has set one.
        if (onUpdate) onUpdate();
    }
};

// Sets up two objects and a widget for the tests to tween. box starts at scale 0 and carries the
// group; other keeps its default scale, so tests that measure it from 0 set that themselves.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        // An eighth of a second has an exact binary form, so sums of frames carry no rounding
        // error. Durations passed to Run should be multiples of it: Run(0.5) is four frames.
        e.SetHeadlessFrameTime(0.125f);  // exact binary steps, so values compare exactly
        box = &e.CreateObject("box");
        other = &e.CreateObject("other");
        box->SetLocalScale(Vec3(0.0f));
        group = &box->AddComponent<GroupOpacity>();
    }

    // Reads x alone, which is enough where a test scales all axes alike.
    float ScaleOf(const GameObject& o) const { return o.localScale().x; }
    void Run(double seconds) { e.StepSeconds(seconds); }

    Engine e;
    // Plain pointers to things the engine made; they are valid only while e lives and the object
    // has not been destroyed.
    GameObject* box = nullptr;
    GameObject* other = nullptr;
    GroupOpacity* group = nullptr;
};

}  // namespace

TEST(TweenEase, CurvesMatchTheirFormulas) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked by hand: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and InOutQuad at 0.75 is 1 - 2
    // * 0.25 * 0.25 = 0.875. InBack is negative early on, which later tests rely on.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.5f, 0.5f},      {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::InBack, 0.25f, -0.0641366f}, {Ease::InBack, 0.9f, 0.5911720f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-6f) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    // Whatever the curve does in between, it has to meet 0 and 1 at its ends, or tweens would not
    // start and finish on their exact values.
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::InBack}) {
        EXPECT_FLOAT_EQ(EaseValue(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(EaseValue(ease, 1.0f), 1.0f);
    }
}

TEST_F(TweenTest, SingleTweensDefaultToOutQuadAndEndAtTheirTarget) {
    box->SetLocalScale(Vec3(1.0f));
    int completions = 0;
    Tween scale = Tweens::Scale(*box, Vec3(3.0f, 2.0f, 1.0f), 1.0f).OnComplete([&] { ++completions; });
    group->alpha = 1.0f;
    // The handle is dropped on purpose: a tween runs on without anyone holding it.
    Tweens::Fade(*group, 0.0f, 1.0f);

    Run(0.5);
    // OutQuad at half time is 0.75, so x goes from 1 to 2.5 and y to 1.75. z has equal start and
    // end and must not move.
    EXPECT_FLOAT_EQ(box->localScale().x, 1.0f + 2.0f * 0.75f);
    EXPECT_FLOAT_EQ(box->localScale().y, 1.0f + 1.0f * 0.75f);
    EXPECT_FLOAT_EQ(box->localScale().z, 1.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_TRUE(scale.IsPlaying());
    EXPECT_EQ(completions, 0);

    Run(0.5);
    EXPECT_EQ(box->localScale(), Vec3(3.0f, 2.0f, 1.0f));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(scale.IsActive()) << "auto-kill is on by default";
    // Both tweens are gone in the very step that completed them, not one frame later.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, InBackDipsBelowTheStartBeforeReachingTheEnd) {
    group->alpha = 0.0f;
    Tweens::Fade(*group, 1.0f, 1.0f).SetEase(Ease::InBack);
    box->SetLocalScale(Vec3(1.0f));
    Tweens::Scale(*box, 0.0f, 1.0f).SetEase(Ease::InBack);  // a zone's model swells, then collapses

    Run(0.25);
    // Going from 0 to 1 makes alpha equal to the eased value itself, so this shows that a value
    // below the start is not clamped.
    EXPECT_NEAR(group->alpha, -0.0641366f, 1e-6f);
    // The same dip on a way down from 1 to 0 overshoots upward: 1 + (0 - 1) * -0.064 is about
    // 1.064.
    EXPECT_GT(ScaleOf(*box), 1.0f);
    Run(0.75);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.0f);
}

TEST_F(TweenTest, YoyoLoopsAlternateAndRestartLoopsJumpBack) {
    int yoyoDone = 0;
    int restartDone = 0;
    Tween yoyo = Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(4, LoopType::Yoyo).OnComplete([&] {
        ++yoyoDone;
    });
    other->SetLocalScale(Vec3(0.0f));
    // No loop type is given, so this also checks that Restart is the default.
    Tweens::Scale(*other, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++restartDone; });

    struct Sample {
        double at;
        float yoyo;
        float restart;
    };
    // At 1.0 the two kinds part: yoyo sits at its turning point, 1, while restart already shows
    // the start of its next loop, 0. At 1.25 yoyo is on its way back at 0.75 and restart is at
    // 0.25.
    const Sample samples[] = {
        {0.5, 0.5f, 0.5f},    {1.0, 1.0f, 0.0f}, {1.25, 0.75f, 0.25f},
        {1.75, 0.25f, 0.75f}, {2.5, 0.5f, 0.5f}, {2.875, 0.875f, 0.875f},
    };
    double now = 0.0;
    for (const Sample& s : samples) {
        // Steps by the difference to the previous sample. All times are multiples of 0.125, so
        // each run is a whole number of frames.
        Run(s.at - now);
        now = s.at;
        EXPECT_FLOAT_EQ(ScaleOf(*box), s.yoyo) << "yoyo at " << s.at;
        EXPECT_FLOAT_EQ(ScaleOf(*other), s.restart) << "restart at " << s.at;
    }
    Run(3.0 - now);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 1.0f) << "the last restart loop ends at the target";
    EXPECT_EQ(restartDone, 1);
    EXPECT_EQ(yoyoDone, 0);
    // Three of four loops are done, so yoyo is still running and its completion must not have been
    // called.
    EXPECT_EQ(yoyo.CompletedLoops(), 3);
    Run(1.0);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.0f) << "an even number of yoyo loops ends where it began";
    EXPECT_EQ(yoyoDone, 1);
}

TEST_F(TweenTest, ARestartLoopOfASequenceRewindsEveryTweenInIt) {
    other->SetLocalScale(Vec3(0.0f));
    Tweens::NewSequence()
        .Append(Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear))
        .Append(Tweens::Scale(*other, 1.0f, 1.0f).SetEase(Ease::Linear))
        .SetLoops(2);
    // One loop lasts 2 s, box in the first second and other in the second, so other is halfway.
    Run(1.5);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.5f);
    // At 2.25 s the second loop is a quarter into box's part.
    Run(0.75);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.0f) << "back at its start although the timeline has not reached it";
    Run(1.75);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, EndlessYoyoBouncesAroundTheScaleItHadAndNeverCompletes) {
    box->SetLocalScale(Vec3(1.0f));
    bool completed = false;
    Tween bounce =
        Tweens::Scale(*box, 1.1f, 0.5f).SetEase(Ease::InOutQuad).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
            completed = true;
        });
    Run(0.25);
    // InOutQuad at half time is 0.5, so the scale is 1 + 0.1 * 0.5.
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.05f);
    Run(0.25);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.1f);
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.0f);
    Run(20.0);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(bounce.IsPlaying());
    // 21 seconds have run in all, at 0.5 s a loop.
    EXPECT_EQ(bounce.CompletedLoops(), 42);
}

TEST_F(TweenTest, KillLeavesValuesWhereTheyAreAndCallsNoCompletion) {
    bool completed = false;
    Tween t = Tweens::Scale(*box, 2.0f, 1.0f).OnComplete([&] { completed = true; });
    Run(0.5);
    t.Kill();
    // Killed at OutQuad's 0.75, and 2 * 0.75 = 1.5. Neither the start nor the target is restored.
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.5f);
    EXPECT_FALSE(t.IsActive());
    Run(1.0);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.5f);
    EXPECT_FALSE(completed);
    t.Kill();  // an inert handle stays harmless
    // Restarting a dead handle must not bring the tween back, so the scale stays at 1.5 through
    // the next run.
    t.Restart();
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 1.5f);
}

TEST_F(TweenTest, RestartRewindsAndWaitsForTheDelayAgain) {
    group->alpha = 0.0f;
    int completions = 0;
    Tween fade =
        Tweens::Fade(*group, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).SetAutoKill(false).OnComplete([&] {
            ++completions;
        });
    Run(0.375);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "still in its delay";
    // Reaches 1.0 s, of which the first 0.5 s went to the delay, so the fade is halfway.
    Run(0.625);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    Run(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(fade.IsComplete());
    EXPECT_TRUE(fade.IsActive()) << "auto-kill off survives completion";

    // Time that passes after completion must not count towards the replay below.
    Run(1.0);
    fade.Restart();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "restart goes back to the start at once";
    EXPECT_TRUE(fade.IsPlaying());
    Run(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "the delay runs again";
    // 0.75 s after the restart, less the 0.5 s delay, leaves a quarter of the fade.
    Run(0.25);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    Run(0.75);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, ByTargetActsOnExactlyThatTarget) {
    other->SetLocalScale(Vec3(0.0f));
    group->alpha = 0.0f;
    Tween boxScale = Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween otherScale = Tweens::Scale(*other, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween fade = Tweens::Fade(*group, 1.0f, 1.0f).SetEase(Ease::Linear);  // the widget is on box's object
    GameObject& third = e.CreateObject("third");
    third.SetLocalScale(Vec3(0.0f));
    // Also targets box, but will belong to the sequence. Its turn comes after third's full second,
    // and the test runs just 0.75 s, so it does not disturb box's scale.
    Tween nested = Tweens::Scale(*box, 5.0f, 10.0f);
    Sequence seq = Tweens::NewSequence().Append(Tweens::Scale(third, 1.0f, 1.0f).SetEase(Ease::Linear)).Append(nested);

    Run(0.25);
    EXPECT_EQ(Tweens::Pause(*box), 1) << "the fade's target is the widget, and the nested tween is its sequence's";
    Run(0.25);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(third), 0.5f);
    EXPECT_FALSE(boxScale.IsPlaying());
    EXPECT_TRUE(boxScale.IsActive());

    // A widget is a target of its own, so this ends the fade and leaves the tween of the object
    // that carries it.
    EXPECT_EQ(Tweens::Kill(*group), 1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(boxScale.IsActive());
    EXPECT_TRUE(otherScale.IsPlaying());
    EXPECT_TRUE(seq.IsPlaying());

    EXPECT_EQ(Tweens::Play(*box), 1);
    Run(0.25);
    // Resumes from the 0.25 it was paused at; the time spent paused is not caught up.
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_EQ(Tweens::Kill(*other), 1);
    // The return value counts the tweens acted on, and a killed one is no longer among them.
    EXPECT_EQ(Tweens::Kill(*other), 0);
    EXPECT_EQ(Tweens::Restart(*box), 1);
    // Rewound by the call itself, before another frame runs.
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 2);  // box's tween and the sequence
}

TEST_F(TweenTest, AutoKillOffKeepsASequenceForReplays) {
    // A menu's hide animation: fade out, then two calls; kept and paused until asked for.
    group->alpha = 1.0f;
    std::vector<std::string> calls;
    Sequence hide = Tweens::NewSequence()
                        .Append(Tweens::Fade(*group, 0.0f, 0.5f))
                        .AppendCallback([&] { calls.push_back("canvas off"); })
                        .AppendCallback([&] { calls.push_back("not interactable"); })
                        .SetAutoKill(false)
                        .Pause();
    // Callbacks take no time, so the fade alone sets the length.
    EXPECT_FLOAT_EQ(hide.Duration(), 0.5f);
    // Paused before its first frame, so not even the start of the fade may touch the group.
    Run(1.0);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(calls.empty());

    for (int replay = 1; replay <= 2; ++replay) {
        hide.Restart();
        Run(0.25);
        EXPECT_FLOAT_EQ(group->alpha, 0.25f) << "out-quad inside a linear sequence, replay " << replay;
        // Midway through a replay neither callback has run yet, so the count is still that of the
        // replays before.
        EXPECT_EQ(calls.size(), static_cast<std::size_t>(2 * (replay - 1)));
        Run(0.25);
        EXPECT_FLOAT_EQ(group->alpha, 0.0f);
        // Fatal, since back() on an empty vector is undefined.
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(2 * replay));
        EXPECT_EQ(calls.back(), "not interactable");
        EXPECT_TRUE(hide.IsComplete());
        // Idles after completion. Any stray extra call would show up in the next replay's count or
        // in the final one.
        Run(0.5);
    }
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(TweenTest, ASequenceTimelineIsLinearWhateverItIsAsked) {
    Sequence seq = Tweens::NewSequence().Append(Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear));
    // If the sequence took this ease, its timeline would stand below zero at half time instead of
    // at 0.5.
    seq.SetEase(Ease::InBack);
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.5f);
}

TEST_F(TweenTest, RealTimeTweensIgnoreTheTimeScale) {
    other->SetLocalScale(Vec3(0.0f));
    Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear).SetRealTime();
    Tweens::Scale(*other, 1.0f, 1.0f).SetEase(Ease::Linear);
    // Stops scaled time, while four frames still add 0.5 s of real time.
    e.SetTimeScale(0.0f);
    e.StepFrames(4);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.0f);
    e.SetTimeScale(2.0f);
    // One frame adds 0.125 s of real time but 0.25 s of scaled time.
    e.StepFrames(1);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.625f);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.25f);
}

TEST_F(TweenTest, ACycleOfCallbacksAndIntervalsRestartsWithItsFirstCallAtOnce) {
    // A trap timer: on at 0, off after 1 s, on again after 0.5 s more, forever.
    std::vector<std::pair<std::string, double>> log;
    // Records the engine's clock at the call, so the test sees the frame in which a callback ran
    // as well as the order.
    auto at = [&](std::string what) { log.emplace_back(std::move(what), e.clock().time); };
    Sequence cycle = Tweens::NewSequence()
                         .AppendCallback([&] { at("on"); })
                         .AppendInterval(1.0f)
                         .AppendCallback([&] { at("off"); })
                         .AppendInterval(0.5f)
                         .SetLoops(-1)
                         .Pause();
    Run(1.0);
    EXPECT_TRUE(log.empty());

    // Restarted from a delayed step of a component in the frame at t = 1.25: "on" in that frame.
    Driver& driver = other->AddComponent<Driver>();
    driver.onUpdate = [&] {
        // Comparing with == works because the clock is a sum of exact eighths. Update runs before
        // the tweens advance, so the restarted cycle plays its first callback in this same frame.
        if (e.clock().time == 1.25) cycle.Restart();
    };
    Run(4.0);
    // One cycle lasts 1.5 s, so "on" returns at 1.25, 2.75 and 4.25, with "off" 1 s after it.
    const std::vector<std::pair<std::string, double>> expected = {
        {"on", 1.25}, {"off", 2.25}, {"on", 2.75}, {"off", 3.75}, {"on", 4.25}};
    // Fatal, because the loop reads five entries.
    ASSERT_GE(log.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(log[i].first, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(log[i].second, expected[i].second) << i;
    }
    cycle.Pause();  // what the timer drives stays in the phase it stopped in
    const std::size_t n = log.size();
    Run(3.0);
    EXPECT_EQ(log.size(), n);
    EXPECT_TRUE(cycle.IsActive());
}

TEST_F(TweenTest, ALoopOfLengthZeroPlaysOncePerFrame) {
    std::string calls;
    // With no length, time can never use up an endless loop, so one frame has to stop after one
    // pass. Both callbacks of a pass still run, in order.
    Tweens::NewSequence().AppendCallback([&] { calls += "a"; }).AppendCallback([&] { calls += "b"; }).SetLoops(-1);
    e.StepFrames(3);
    EXPECT_EQ(calls, "ababab");
}

TEST_F(TweenTest, JoinStartsWithTheLastAppendedItem) {
    other->SetLocalScale(Vec3(0.0f));
    GameObject& third = e.CreateObject("third");
    third.SetLocalScale(Vec3(0.0f));
    Sequence seq = Tweens::NewSequence()
                       .Append(Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear))
                       .Join(Tweens::Scale(*other, 1.0f, 0.5f).SetEase(Ease::Linear))
                       .AppendInterval(0.5f)
                       .Join(Tweens::Scale(third, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f));
    // The interval spans 1.0 to 1.5. third joins at the interval's start, waits 0.25 s and runs
    // for 1 s, so it ends at 2.25, past the interval.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.25f);
    Run(0.25);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.25f);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.5f);
    // At 1.5 s third has been moving since 1.25, a quarter of its way.
    Run(1.25);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf(third), 0.25f);
}

TEST_F(TweenTest, SequencesAreBuiltBeforeTheyPlayAndOwnTheirTweens) {
    other->SetLocalScale(Vec3(0.0f));
    Tween inner = Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear);
    Sequence seq = Tweens::NewSequence().Append(inner);
    inner.Pause();
    inner.Kill();
    EXPECT_TRUE(inner.IsActive()) << "a nested tween is steered through its sequence";
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.5f);

    log::LogCapture capture;
    // The sequence has started by now, so the append is refused with a warning and the duration
    // stays at 1 s.
    seq.Append(Tweens::Scale(*other, 1.0f, 1.0f));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "Tween sequence"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    // Without clearing, the first warning would satisfy the next check too.
    capture.Clear();
    Tweens::NewSequence().Append(inner);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "Tween sequence")) << "a tween belongs to one sequence";

    seq.Kill();
    EXPECT_FALSE(inner.IsActive()) << "killing a sequence kills its tweens";
    Run(0.5);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.5f);
}

TEST_F(TweenTest, TweensOfDestroyedObjectsStopSilently) {
    GameObject& owner = e.CreateObject("owner");
    GameObject& model = e.CreateObject("model");
    int completions = 0;
    int ticks = 0;
    Tween shrink = Tweens::Scale(*box, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    Sequence withModel =
        Tweens::NewSequence().Append(Tweens::Scale(model, 2.0f, 1.0f)).OnComplete([&] { ++completions; });
    // An interval and a callback have no target whose end could stop them, so the link ties this
    // endless sequence to owner's life.
    Sequence linked =
        Tweens::NewSequence().AppendInterval(0.25f).AppendCallback([&] { ++ticks; }).SetLoops(-1).SetLink(owner);
    // Neither paused nor complete ones outlive what they move.
    Tween paused = Tweens::Scale(model, 3.0f, 1.0f).Pause();
    Tween kept = Tweens::Scale(owner, 1.0f, 0.25f).SetAutoKill(false);
    Run(0.5);
    EXPECT_EQ(ticks, 2);
    ASSERT_TRUE(kept.IsComplete());
    // Two singles still running or paused, the completed one that is kept, and two sequences; the
    // tween nested in withModel is not counted.
    EXPECT_EQ(Tweens::ActiveCount(), 5);
    e.Destroy(*box);
    e.Destroy(model);
    e.Destroy(owner);
    e.StepFrames(1);  // the objects go at the end of the frame, before the tweens' next step
    EXPECT_EQ(Tweens::ActiveCount(), 0) << "none has anything left to move";
    // Starts after the tweens are gone, to show that later frames log nothing about the missing
    // targets.
    log::LogCapture capture;
    Run(2.0);
    EXPECT_FALSE(shrink.IsActive());
    EXPECT_FALSE(withModel.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_FALSE(kept.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Losing a target is not completion, so neither callback may have run.
    EXPECT_EQ(completions, 0);
    EXPECT_LE(ticks, 3) << "at most the frame in which the owner was still there";
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(TweenTest, AKilledHandleNeverReachesTheTweenThatReusesItsSlot) {
    Tween first = Tweens::Scale(*box, 1.0f, 1.0f);
    first.Kill();
    // Kill ends the tween at once, but its slot is given back during a frame, so one has to pass
    // before the next tween can take it.
    e.StepFrames(1);  // the slot is freed
    other->SetLocalScale(Vec3(0.0f));
    Tween second = Tweens::Scale(*other, 1.0f, 1.0f).SetEase(Ease::Linear);
    ASSERT_EQ(first.id().index, second.id().index) << "the slot is reused";
    // The index alone would confuse the two; the rest of the id tells the old tween from the new.
    EXPECT_NE(first.id(), second.id());
    // Each of these calls would show if it reached second: paused or killed it would not arrive at
    // 1, and endless it would not complete.
    first.Pause();
    first.SetLoops(-1);
    first.Kill();
    EXPECT_FALSE(first.IsActive());
    Run(1.0);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 1.0f);
    EXPECT_FALSE(second.IsActive()) << "it completed normally";
}

TEST_F(TweenTest, CallbacksMayMakeRestartAndKillTweens) {
    int completions = 0;
    // Declared first so that the lambda can capture it by reference; the handle is assigned by the
    // time the callback runs.
    Tween self;
    self = Tweens::Scale(*box, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
        self.Restart();  // a restart in its own completion wins over auto-kill
    });
    Run(2.5);
    // Completed at 1 s and 2 s, and restarted each time, so at 2.5 s the third run is halfway.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(self.IsPlaying());
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.5f);
    // Ends the endless restarting before the next part.
    self.Kill();

    // A sequence that kills itself midway runs nothing after that; a tween made in a callback
    // starts in the next frame.
    std::string calls;
    other->SetLocalScale(Vec3(0.0f));
    Sequence seq;
    seq = Tweens::NewSequence()
              .AppendCallback([&] {
                  calls += "a";
                  Tweens::Scale(*other, 1.0f, 0.5f).SetEase(Ease::Linear);
                  seq.Kill();
              })
              .AppendCallback([&] { calls += "b"; });
    e.StepFrames(1);
    EXPECT_EQ(calls, "a");
    EXPECT_FALSE(seq.IsActive());
    // Made while the tweens were advancing, it takes no time from that frame.
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.0f);
    e.StepFrames(2);
    EXPECT_FLOAT_EQ(ScaleOf(*other), 0.5f);
}

TEST_F(TweenTest, ATweenMadeEarlyInAFrameBeginsAtThatFramesClock) {
    Driver& driver = other->AddComponent<Driver>();
    double madeAt = -1.0;
    driver.onUpdate = [&] {
        // madeAt below zero means not made yet, so later frames do not add more tweens.
        if (madeAt < 0.0) {
            madeAt = e.clock().time;
            Tweens::Scale(*box, 1.0f, 0.5f).SetEase(Ease::Linear);
        }
    };
    e.StepFrames(1);
    EXPECT_DOUBLE_EQ(madeAt, 0.125);
    // The tween advances in the frame that made it, but its start is that frame's clock, so no
    // time has passed for it.
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.0f);
    e.StepFrames(1);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.25f);
    e.StepFrames(2);
    EXPECT_FLOAT_EQ(ScaleOf(*box), 0.75f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // Made at 0.125 and 0.5 s long, it ends at 0.625, which is the fifth frame.
    e.StepFrames(1);
    EXPECT_EQ(Tweens::ActiveCount(), 0) << "done exactly 0.5 s after it was made";
}

TEST_F(TweenTest, AdvancingAllocatesNothing) {
#if defined(PHALANX_COUNTING_ALLOCATOR)
    {
        // Probes whether the counter is in use. The operators are called directly because a
        // compiler may leave out a matching new and delete expression, which would make the probe
        // fail falsely.
        const long before = g_allocations;
        ::operator delete(::operator new(16));
        if (g_allocations == before) GTEST_SKIP() << "another allocator replaces the counting one";
    }
    int completions = 0;
    std::vector<GameObject*> objects;
    // Mixes durations from 0.25 to 1.25 s, both loop types, delays up to 0.3 s and endless loops
    // for every third tween, so that the measured steps include starts, turns, completions and
    // removals.
    for (int i = 0; i < 40; ++i) {
        GameObject& o = e.CreateObject("o" + std::to_string(i));
        objects.push_back(&o);
        Tweens::Scale(o, 2.0f, 0.25f * static_cast<float>(1 + i % 5))
            .SetLoops(i % 3 == 0 ? -1 : 2, i % 2 ? LoopType::Yoyo : LoopType::Restart)
            .SetDelay(0.1f * static_cast<float>(i % 4))
            .OnComplete([&completions] { ++completions; });
    }
    Tweens::NewSequence()
        .Append(Tweens::Fade(*group, 0.0f, 0.3f))
        .AppendCallback([&completions] { ++completions; })
        .AppendInterval(0.2f)
        .SetLoops(-1, LoopType::Yoyo);
    Tweens::NewSequence().AppendCallback([&completions] { ++completions; }).AppendInterval(0.1f).SetLoops(-1);
    TweenSystem* tweens = e.system<TweenSystem>();
    // Stepping the system directly keeps the rest of the engine's frame out of the measurement.
    ASSERT_NE(tweens, nullptr);
    // One step outside the measurement, so first-time work does not count against the steady
    // state.
    tweens->FrameMove(0.05f);

    const long before = g_allocations;
    // 200 steps make 10 s. The longest finite tween needs 0.3 + 2 * 1.25 = 2.8 s, so all of them
    // finish inside.
    for (int i = 0; i < 200; ++i) tweens->FrameMove(0.05f);
    EXPECT_EQ(g_allocations - before, 0);
    EXPECT_GT(completions, 0);
    // 40 tweens and 2 sequences were made. The 14 endless tweens and both sequences stay, which is
    // 16.
    EXPECT_LT(Tweens::ActiveCount(), 42) << "some tweens completed and were freed inside the measured steps";
#else
    GTEST_SKIP() << "AddressSanitizer keeps its own allocator";
#endif
}

namespace {

// A third kind of target, as a service would add one: a number on a component of its own.
class Dial : public Component {
public:
    float value = 0.0f;
};

// Lets a tween move a Dial without the tween system knowing the type: it asks whether the target
// lives, reads the start through Read and puts each new value in through Write.
class DialTarget final : public TweenTargetOf<DialTarget> {
public:
    explicit DialTarget(Dial& dial) : dial_(dial) {}
    bool Alive() const override { return static_cast<bool>(dial_); }
    // With ownerIsComponent, this is what calls by target compare with, so Pause(dial) finds the
    // tween and Pause on its object does not.
    SlotId owner() const override { return dial_.id(); }
    bool ownerIsComponent() const override { return true; }
    // Tweens work on three components, so the single number fills all of them and Write takes x
    // back. A caller's end value therefore counts in x alone.
    Vec3 Read() const override { return Vec3(dial_->value); }
    void Write(Vec3 v) override { dial_->value = v.x; }

private:
    // A Ref rather than a plain pointer, because the component may be destroyed while the tween
    // lives and Alive has to notice.
    Ref<Dial> dial_;
};

TEST_F(TweenTest, AnyTargetTweensThroughTheSameControls) {
    Dial& dial = other->AddComponent<Dial>();
    dial.value = 2.0f;
    Tween t = Tweens::To(e, DialTarget(dial), Vec3(4.0f), 1.0f).SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_FLOAT_EQ(dial.value, 3.0f);  // read its start when it began: 2 + (4 - 2) * 0.5
    EXPECT_EQ(Tweens::Pause(dial), 1);
    EXPECT_EQ(Tweens::Pause(*other), 0);  // the object is not the target; its component is
    Run(0.5);
    EXPECT_FLOAT_EQ(dial.value, 3.0f);
    Tweens::Play(dial);
    Run(0.5);
    // The half second spent paused did not count: 0.5 s before it and 0.5 s after make the full
    // second.
    EXPECT_FLOAT_EQ(dial.value, 4.0f);
    EXPECT_FALSE(t.IsActive());

    Tween gone = Tweens::To(e, DialTarget(dial), Vec3(0.0f), 1.0f);
    // Removes just the component. Its object lives on, so this shows that the target's own life
    // decides.
    e.Destroy(dial);
    Run(0.25);
    EXPECT_FALSE(gone.IsActive());  // its target went: killed without a word
}

}  // namespace

namespace {

// However short a loop, one step plays a few of its loops at most: a frame always ends.
TEST_F(TweenTest, AnyLoopLengthPlaysAFewLoopsPerFrameAtMost) {
    // All far shorter than a frame of 0.125 s: even the longest would fit 125 loops into one, and
    // the shorter ones vastly more.
    for (float loop : {1e-10f, 1e-6f, 1e-3f}) {
        int calls = 0;
        Sequence s = Tweens::NewSequence();
        s.AppendCallback([&] { ++calls; }).AppendInterval(loop).SetLoops(-1);
        Tween single = Tweens::Scale(*other, 2.0f, loop).SetLoops(-1, LoopType::Yoyo);
        for (int frame = 1; frame <= 4; ++frame) {
            const int before = calls;
            Run(0.125);
            // The cap must not starve a loop: each frame still makes progress.
            EXPECT_GE(calls - before, 1) << "loop " << loop << " frame " << frame;
            EXPECT_LE(calls - before, kMaxCyclesPerUpdate) << "loop " << loop << " frame " << frame;
            // CompletedLoops counts from the start, so the limit grows with the frames.
            EXPECT_LE(single.CompletedLoops(), frame * kMaxCyclesPerUpdate) << "loop " << loop;
        }
        // The callback holds a reference to this pass's calls, so the sequence must end before the
        // variable does.
        s.Kill();
        single.Kill();
    }
}

}  // namespace
