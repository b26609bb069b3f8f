// Waiting routines, delayed calls and clocks.

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace phx;

namespace {

struct Waiter : Component {
    std::vector<std::uint64_t> resumedAt;  // frame counts
    std::vector<std::string> marks;

    void Mark() { resumedAt.push_back(engine().clock().frameCount); }

    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            Mark();
        }
    }
    Routine Seconds(float s) {
        co_await WaitSeconds{s};
        Mark();
    }
    Routine RealSeconds(float s) {
        co_await WaitRealSeconds{s};
        Mark();
    }
    Routine Until(const bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        Mark();
    }
    Routine EndOfFrameThenFrame() {
        co_await WaitEndOfFrame{};
        marks.push_back("eof@" + std::to_string(engine().clock().frameCount));
        co_await NextFrame{};
        marks.push_back("frame@" + std::to_string(engine().clock().frameCount));
    }
    Routine Child() {
        marks.push_back("child-begin");
        co_await NextFrame{};
        marks.push_back("child-end");
    }
    Routine Parent() {
        marks.push_back("parent-begin");
        co_await Child();
        marks.push_back("parent-end");
    }
    // A condition that switches its own object off; the captured text lives on the heap, so reading
    // it after the switch touches freed memory unless the engine keeps the condition alive.
    Routine UntilSwitchedOff() {
        WaitUntil wait{[this, name = std::string(64, 'w')] {
            gameObject().SetActive(false);
            marks.push_back(name.substr(0, 1));
            return false;
        }};
        co_await wait;
        Mark();
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }

    int called = 0;
    void Ping() { ++called; }
    void Other() { called += 100; }
};

struct Fixture : ::testing::Test {
    Engine e;
    Waiter* w = nullptr;
    void SetUp() override {
        e.SetHeadlessFrameTime(0.1f);
        w = &e.CreateObject("w").AddComponent<Waiter>();
        e.StepFrames(1);  // frame 1
    }
};

}  // namespace

TEST_F(Fixture, FrameWaitsResumeInTheNextFrames) {
    w->StartRoutine(w->Frames(3));  // started between frames 1 and 2
    e.StepFrames(4);
    EXPECT_EQ(w->resumedAt, (std::vector<std::uint64_t>{2, 3, 4}));
}

TEST_F(Fixture, SecondWaitsUseGameTimeAndNeverResumeInTheStartingFrame) {
    w->StartRoutine(w->Seconds(0.25f));  // game time 0.1 -> due at >= 0.35
    w->StartRoutine(w->Seconds(0.0f));  // resumes at the next step 4
    e.StepFrames(4);
    EXPECT_EQ(w->resumedAt, (std::vector<std::uint64_t>{2, 4}));
}

TEST_F(Fixture, TimeScaleZeroFreezesGameWaitsButNotRealWaits) {
    w->StartRoutine(w->Seconds(0.15f));
    w->StartRoutine(w->RealSeconds(0.15f));
    e.SetTimeScale(0.0f);
    e.StepFrames(3);
    EXPECT_EQ(w->resumedAt, (std::vector<std::uint64_t>{3}));  // the real wait only
    EXPECT_NEAR(e.clock().time, 0.1, 1e-6);
    e.SetTimeScale(1.0f);
    e.StepFrames(2);
    EXPECT_EQ(w->resumedAt, (std::vector<std::uint64_t>{3, 6}));
}

TEST_F(Fixture, PredicateWaitsAreCheckedEachLaterFrame) {
    bool flag = true;  // already true: still resumes only in a later frame
    w->StartRoutine(w->Until(&flag));
    EXPECT_TRUE(w->resumedAt.empty());
    e.StepFrames(1);
    EXPECT_EQ(w->resumedAt, (std::vector<std::uint64_t>{2}));
}

TEST_F(Fixture, EndOfFrameResumesAtTheEndOfTheCurrentFrame) {
    struct Starter : Component {
        Waiter* w;
        bool done = false;
        void Update() override {
            if (!done) w->StartRoutine(w->EndOfFrameThenFrame());
            done = true;
        }
    };
    auto& s = e.CreateObject("s").AddComponent<Starter>();
    s.w = w;
    e.StepFrames(2);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"eof@2", "frame@3"}));
}

TEST_F(Fixture, NestedRoutinesContinueTheParent) {
    w->StartRoutine(w->Parent());
    EXPECT_EQ(w->marks, (std::vector<std::string>{"parent-begin", "child-begin"}));
    e.StepFrames(1);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end"}));
}

TEST_F(Fixture, RoutinesStopOnDeactivationAndDestructionButNotWhenSwitchedOff) {
    RoutineHandle h = w->StartRoutine(w->Frames(10));
    e.StepFrames(1);
    w->SetEnabled(false);
    e.StepFrames(1);
    EXPECT_EQ(w->resumedAt.size(), 2u);  // switching off does not stop it
    EXPECT_TRUE(h.Running());
    w->gameObject().SetActive(false);
    EXPECT_FALSE(h.Running());
    w->gameObject().SetActive(true);
    w->SetEnabled(true);
    e.StepFrames(2);
    EXPECT_EQ(w->resumedAt.size(), 2u);  // it does not come back

    RoutineHandle h2 = w->StartRoutine(w->Frames(10));
    e.Destroy(w->gameObject());
    EXPECT_TRUE(h2.Running());  // until the end of the frame
    e.StepFrames(1);
    EXPECT_FALSE(h2.Running());
}

TEST_F(Fixture, RoutineOnAnInactiveObjectDoesNotStart) {
    w->gameObject().SetActive(false);
    log::LogCapture cap;
    RoutineHandle h = w->StartRoutine(w->Frames(1));
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(cap.Contains(log::Level::Warning, "inactive"));
}

TEST_F(Fixture, ARoutineThatThrowsIsLoggedAndEnds) {
    log::LogCapture cap;
    RoutineHandle h = w->StartRoutine(w->Throws());
    e.StepFrames(1);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(cap.Contains(log::Level::Error, "routine failed"));
}

TEST_F(Fixture, StopRoutineByHandle) {
    RoutineHandle h = w->StartRoutine(w->Frames(5));
    e.StepFrames(1);
    w->StopRoutine(h);
    e.StepFrames(3);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    EXPECT_FALSE(h.Running());
}

TEST_F(Fixture, DelayedAndRepeatingCallsFollowGameTimeAndStopWithTheObject) {
    w->Invoke(&Waiter::Ping, 0.25f);  // due at 0.35
    w->InvokeRepeating(&Waiter::Other, 0.1f, 0.2f);  // 0.2, 0.4, 0.6, ...
    EXPECT_TRUE(w->IsInvoking(&Waiter::Ping));
    e.StepFrames(1);  // t = 0.2
    EXPECT_EQ(w->called, 100);
    e.StepFrames(2);  // t = 0.4
    EXPECT_EQ(w->called, 201);
    EXPECT_FALSE(w->IsInvoking(&Waiter::Ping));
    w->CancelInvoke(&Waiter::Other);
    e.StepFrames(3);
    EXPECT_EQ(w->called, 201);

    w->InvokeRepeating(&Waiter::Other, 0.0f, 0.1f);
    w->gameObject().SetActive(false);  // stops with the object
    w->gameObject().SetActive(true);
    e.StepFrames(3);
    EXPECT_EQ(w->called, 201);
}

TEST_F(Fixture, PhysicsStepsCatchUpWithGameTimeAndCapLongFrames) {
    struct Counter : Component {
        int steps = 0;
        float seenDelta = 0;
        void FixedUpdate() override {
            ++steps;
            seenDelta = engine().clock().deltaTime;
        }
    };
    auto& c = e.CreateObject("c").AddComponent<Counter>();
    e.StepFrames(1);  // 0.1 s of game time = 5 steps of 0.02
    EXPECT_EQ(c.steps, 5);
    EXPECT_FLOAT_EQ(c.seenDelta, 0.02f);
    EXPECT_FLOAT_EQ(e.clock().deltaTime, 0.1f);
    c.steps = 0;
    e.RunFrame(2.0f);  // a stall: only 0.3333 s of game time is caught up
    EXPECT_NEAR(e.clock().deltaTime, 0.3333f, 1e-6);
    EXPECT_EQ(c.steps, 16);
    EXPECT_NEAR(e.clock().realTime, 2.2, 1e-6);
}

TEST_F(Fixture, StepSecondsAdvancesGameTime) {
    const double t0 = e.clock().time;
    e.StepSeconds(1.0);
    EXPECT_NEAR(e.clock().time - t0, 1.0, 1e-6);
}

TEST_F(Fixture, AConditionThatDeactivatesItsOwnerEndsTheRoutineCleanly) {
    RoutineHandle h = w->StartRoutine(w->UntilSwitchedOff());
    e.StepFrames(2);
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(w->marks, (std::vector<std::string>{"w"}));
    EXPECT_TRUE(w->resumedAt.empty());
}

TEST_F(Fixture, RoutinesThatStopThemselvesOrDestroyTheirOwnerEndAtTheirNextWait) {
    struct Self : Component {
        std::vector<std::string> marks;
        RoutineHandle mine;
        Routine StopsItself() {
            co_await NextFrame{};
            StopRoutine(mine);
            marks.push_back("after-stop");  // runs on to its next wait
            co_await NextFrame{};
            marks.push_back("never");
        }
        Routine DestroysOwner() {
            co_await NextFrame{};
            Destroy();
            marks.push_back("after-destroy");
            co_await NextFrame{};
            marks.push_back("never");
        }
        void Destroy() { engine().Destroy(gameObject()); }
    };
    auto& a = e.CreateObject("a").AddComponent<Self>();
    a.mine = a.StartRoutine(a.StopsItself());
    auto& b = e.CreateObject("b").AddComponent<Self>();
    RoutineHandle hb = b.StartRoutine(b.DestroysOwner());
    ObjectRef bo = b.gameObject();
    e.StepFrames(3);
    EXPECT_EQ(a.marks, (std::vector<std::string>{"after-stop"}));
    EXPECT_FALSE(a.mine.Running());
    EXPECT_FALSE(hb.Running());
    EXPECT_FALSE(bo);
}

TEST_F(Fixture, DelayedCallsMayCancelAndScheduleWhileTheyRun) {
    struct Caller : Component {
        int ticks = 0, once = 0;
        void Tick() {
            ++ticks;
            if (ticks == 2) {
                CancelInvoke(&Caller::Tick);
                Invoke(&Caller::Once, 0.0f);
            }
            EXPECT_EQ(IsInvoking(&Caller::Tick), ticks < 2);
        }
        void Once() { ++once; }
    };
    auto& c = e.CreateObject("c").AddComponent<Caller>();
    c.InvokeRepeating(&Caller::Tick, 0.0f, 0.1f);
    e.StepFrames(6);
    EXPECT_EQ(c.ticks, 2);
    EXPECT_EQ(c.once, 1);
    EXPECT_FALSE(c.IsInvoking());
}

TEST_F(Fixture, ChangingThePhysicsStepKeepsPhysicsTimeWhereItWas) {
    struct Counter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& c = e.CreateObject("c").AddComponent<Counter>();
    e.StepFrames(10);  // 1 s of game time: 50 steps of 0.02
    EXPECT_EQ(c.steps, 50);
    e.SetFixedDeltaTime(0.05f);
    c.steps = 0;
    e.StepFrames(1);  // 0.1 s more: two steps of the new length, no burst to catch up
    EXPECT_EQ(c.steps, 2);
    EXPECT_NEAR(e.clock().fixedTime, e.clock().time, 1e-6);
}

namespace {

// However small its rate, a repeating call fires a few times in one frame at most, and still fires
// in every frame; a rate below the frame's length keeps its phase from then on.
TEST(RepeatingCalls, AnyRateFiresAFewTimesPerFrameAtMost) {
    for (float rate : {1e-30f, 1e-9f, 1e-6f, 1e-3f}) {
        Engine e;
        e.SetHeadlessFrameTime(0.1f);
        auto& w = e.CreateObject("w").AddComponent<Waiter>();
        w.InvokeRepeating(&Waiter::Ping, 0.0f, rate);
        for (int frame = 1; frame <= 5; ++frame) {
            const int before = w.called;
            e.StepFrames(1);
            EXPECT_GE(w.called - before, 1) << "rate " << rate << " frame " << frame;
            EXPECT_LE(w.called - before, kMaxCyclesPerUpdate) << "rate " << rate << " frame " << frame;
        }
    }
}

TEST(RepeatingCalls, ARateLongerThanTheFrameKeepsItsPhase) {
    Engine e;
    e.SetHeadlessFrameTime(0.1f);
    auto& w = e.CreateObject("w").AddComponent<Waiter>();
    // Due at 0, 0.25, 0.5, 0.75: fired at 0.1 (the first frame allowed), 0.3, 0.5 and 0.8. Due times
    // counted from each firing instead would give 0.1, 0.4 and 0.7 only.
    w.InvokeRepeating(&Waiter::Ping, 0.0f, 0.25f);
    e.StepFrames(9);
    EXPECT_EQ(w.called, 4);
}

// Many components, each with a routine and calls, going in one frame: what each had is stopped and
// cancelled, what the others have goes on.
TEST(RoutinesAndCalls, DestroyingManyOwnersStopsExactlyTheirsAndRunningIsExact) {
    Engine e;
    e.SetHeadlessFrameTime(0.1f);
    std::vector<Waiter*> ws;
    std::vector<RoutineHandle> hs;
    for (int i = 0; i < 200; ++i) {
        auto& w = e.CreateObject("w" + std::to_string(i)).AddComponent<Waiter>();
        hs.push_back(w.StartRoutine(w.Frames(1000)));
        w.Invoke(&Waiter::Other, 5.0f);
        w.InvokeRepeating(&Waiter::Ping, 0.0f, 0.1f);
        ws.push_back(&w);
    }
    e.StepFrames(2);
    for (int i = 0; i < 200; i += 2) e.Destroy(ws[static_cast<std::size_t>(i)]->gameObject());
    ws[1]->CancelInvoke(&Waiter::Ping);
    e.StepFrames(1);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(hs[static_cast<std::size_t>(i)].Running(), i % 2 == 1) << i;
    // New components take the freed slots: nothing of the old owners reaches them.
    std::vector<Waiter*> fresh;
    for (int i = 0; i < 100; ++i) fresh.push_back(&e.CreateObject("n").AddComponent<Waiter>());
    e.StepSeconds(6.0);
    for (Waiter* f : fresh) {
        EXPECT_EQ(f->called, 0);
        EXPECT_TRUE(f->resumedAt.empty());
        EXPECT_FALSE(f->IsInvoking());
    }
    EXPECT_FALSE(ws[1]->IsInvoking(&Waiter::Ping));
    EXPECT_TRUE(ws[3]->IsInvoking(&Waiter::Ping));
    EXPECT_EQ(ws[1]->called % 100, 3);  // three pings before its cancel; then the one call at 5 s
    EXPECT_EQ(ws[1]->called / 100, 1);
}

}  // namespace
