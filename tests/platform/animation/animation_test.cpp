// Animation controllers: ids, parameters, transitions, triggers, playing by name, clip moments.

#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace phx;

namespace {

// Receivers of clip moments, under names of their own (the game's types register theirs).
class AnimTestHitter : public Component {
public:
    int hits = 0;
    std::vector<FramePhase> phases;
    void Hit() {
        ++hits;
        // Stores the frame phase in force during the call, so a test can tell when in the frame
        // the moment was delivered.
        phases.push_back(engine().phase());
    }
};

class AnimTestFinisher : public Component {
public:
    int ends = 0;
    std::vector<std::string> said;
    void End() { ++ends; }
    // Receives the value attached to a clip moment as its argument.
    void Say(std::string what) { said.push_back(std::move(what)); }
};

// Clip moments find their receiver by these registered names, not by the C++ method names:
// "ApplyDamage" ends up in Hit(), and "AttackFinished" below in End(). Renaming one here without
// the controllers would leave the moments with no receiver.
PHX_REGISTER_COMPONENT(AnimTestHitter, [](auto& t) { t.Operation("ApplyDamage", &AnimTestHitter::Hit); });
PHX_REGISTER_COMPONENT(AnimTestFinisher, [](auto& t) {
    t.Operation("AttackFinished", &AnimTestFinisher::End);
    t.Operation("Say", &AnimTestFinisher::Say);
});

// A fighter of the game's shape (the engine knows no game controller): idle, run, block, and one
// attack per weapon, each calling its hit and end moments on the test receivers.
AnimatorController TestSoldier() {
    using M = AnimatorConditionMode;
    AnimatorControllerBuilder b("Fighter");
    b.Float("Speed", 0.0f).Bool("Blocking", false).Int("Weapon", 1).Trigger("Attack");
    b.Clip("Idle", 1.0f, true).Clip("Run", 0.7f, true).Clip("Block", 1.0f, true);
    struct Weapon {
        const char* state;
        int index;
        float length, hit;
    };
    // Each hit time lies inside its clip. The end moment is placed at 95% of the length, for
    // example 1.045 s of the 1.1 s hammer clip, so it fires before the exit at the clip's end.
    const Weapon weapons[] = {{"BowAttack", 1, 1.0f, 0.55f},
                              {"HammerAttack", 2, 1.1f, 0.6f},
                              {"SpearAttack", 3, 0.9f, 0.45f},
                              {"FistAttack", 4, 0.7f, 0.35f}};
    for (const Weapon& w : weapons)
        b.Clip(w.state, w.length, false)
            .Moment(w.hit, "ApplyDamage", "AnimTestHitter")
            .Moment(w.length * 0.95f, "AttackFinished", "AnimTestFinisher");
    b.State("Idle", "Idle").State("Run", "Run").State("Blocking", "Block");
    for (const Weapon& w : weapons) b.State(w.state, w.state);
    b.DefaultState("Idle");
    // These transitions are not bound to one source state: the tests below enter an attack from
    // Idle as well as from Run. Both conditions must hold, so the shared trigger selects the one
    // attack whose index equals Weapon.
    for (const Weapon& w : weapons)
        b.Transition("", w.state, true).When("Attack", M::If).When("Weapon", M::Equals, static_cast<float>(w.index));
    b.Transition("Idle", "Blocking").When("Blocking", M::If);
    b.Transition("Run", "Blocking").When("Blocking", M::If);
    // Blocking leads back only to Idle. A fighter that is still moving therefore needs a second
    // step to reach Run again.
    b.Transition("Blocking", "Idle").When("Blocking", M::IfNot);
    // Both comparisons are strict, so at a Speed of exactly 0.1 neither this transition nor its
    // reverse holds and the current state stays.
    b.Transition("Idle", "Run").When("Speed", M::Greater, 0.1f);
    b.Transition("Run", "Idle").When("Speed", M::Less, 0.1f);
    // No condition is attached: the attack leaves on time alone, once its clip has been played
    // through to the end.
    for (const Weapon& w : weapons) b.Transition(w.state, "Idle").ExitTime(1.0f);
    return b.Build();
}

// One trigger, one shot, back to idle when the shot's clip ends.
AnimatorController TestLauncher() {
    // The trigger, the clip and the shooting state share the name "Shoot", so one hash serves both
    // to set the trigger and to identify the state.
    AnimatorControllerBuilder b("Launcher");
    b.Trigger("Shoot");
    b.Clip("Idle", 1.0f, true).Clip("Shoot", 1.0f, false);
    b.State("Idle", "Idle").State("Shoot", "Shoot").DefaultState("Idle");
    b.Transition("Idle", "Shoot").When("Shoot", AnimatorConditionMode::If);
    b.Transition("Shoot", "Idle").ExitTime(1.0f);
    return b.Build();
}

class AnimationTest : public ::testing::Test {
protected:
    Engine engine;

    // Puts both receivers on the same object as the animator and adds them before the controller
    // is set, so they are there when it looks for receivers. The fixture's pointers refer to the
    // latest object made and stay null until the first call; the engine's object owns the
    // components.
    Animator& Make(const AnimatorController& c, const char* name = "Model") {
        GameObject& o = engine.CreateObject(name);
        hitter = &o.AddComponent<AnimTestHitter>();
        finisher = &o.AddComponent<AnimTestFinisher>();
        Animator& a = o.AddComponent<Animator>();
        a.SetController(AnimatorGraph::Compile(c));
        return a;
    }

    AnimTestHitter* hitter = nullptr;
    AnimTestFinisher* finisher = nullptr;
};

TEST(AnimatorHash, IsFnv1a32ReadAsASignedInteger) {
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    // The unsigned hash 0xe40c292c is 3826002220, which does not fit a signed 32-bit integer and
    // reads as -468965076. Negative ids are therefore normal.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int>(0xbf9cf968u));
    // The hash works on the exact bytes, so names that differ only in case are different ids.
    EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("idle"));
}

TEST_F(AnimationTest, AnAttackClipCallsItsHitAndEndMomentsOncePerPlay) {
    Animator& a = Make(TestSoldier());
    EXPECT_EQ(a.currentStateName(), "Idle");
    for (int weapon = 1; weapon <= 4; ++weapon) {
        a.SetInteger("Weapon", weapon);
        // The second play shows that the moments fire again after a return to Idle, and not just
        // the first time the clip is used.
        for (int play = 1; play <= 2; ++play) {
            // The receivers keep counting over all weapons and plays, so each play is measured
            // against the counts taken just before it.
            const int hits = hitter->hits, ends = finisher->ends;
            a.SetTrigger(Animator::StringToHash("Attack"));
            engine.StepFrames(1);
            // Weapon numbers begin at 1, so entry 0 is only there to let the number index the
            // table directly.
            const char* states[] = {"", "BowAttack", "HammerAttack", "SpearAttack", "FistAttack"};
            EXPECT_EQ(a.currentStateName(), states[weapon]);
            // Longer than the longest attack clip of 1.1 s, so every weapon reaches its hit, its
            // end moment and the exit to Idle within this time.
            engine.StepSeconds(1.5);
            EXPECT_EQ(hitter->hits, hits + 1) << "weapon " << weapon << " play " << play;
            EXPECT_EQ(finisher->ends, ends + 1) << "weapon " << weapon << " play " << play;
            EXPECT_EQ(a.currentStateName(), "Idle");
        }
    }
    // Moments are delivered in frame step 5.
    for (FramePhase p : hitter->phases) EXPECT_EQ(p, FramePhase::Move);
}

TEST_F(AnimationTest, ATriggerIsConsumedByOneTransition) {
    Animator& a = Make(TestLauncher());
    const int shoot = Animator::StringToHash("Shoot");
    a.SetTrigger(shoot);
    // GetBool also reads a trigger: true while it waits, false once a transition has used it.
    EXPECT_TRUE(a.GetBool(shoot));
    engine.StepFrames(1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
    EXPECT_FALSE(a.GetBool(shoot));

    // Set again while no transition of the current state uses it: it stays set...
    a.SetTrigger(shoot);
    engine.StepSeconds(0.5);
    EXPECT_TRUE(a.GetBool(shoot));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
    // ...until the shot ends, the catapult is idle again and the trigger shoots once more.
    engine.StepSeconds(0.55);
    // The two waits add up to 1.05 s, past the 1 s clip. The remainder is enough to go to Idle
    // and, with the trigger still set, straight into a second shot, so Shoot here is a new play
    // and not the old one.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Shoot"));
    EXPECT_FALSE(a.GetBool(shoot));
    engine.StepSeconds(1.1);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The second shot used up the trigger, so a long wait must not start a third.
    engine.StepSeconds(2.0);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimationTest, OfSeveralTransitionsOnOneTriggerOnlyTheFirstThatHoldsFires) {
    Animator& a = Make(TestSoldier());
    a.SetInteger("Weapon", 3);
    a.SetTrigger(Animator::StringToHash("Attack"));
    // Advance() drives the animator directly, without stepping the engine, so the test controls
    // the exact time of each evaluation.
    a.Advance(0.01f);
    EXPECT_EQ(a.currentStateName(), "SpearAttack");
    EXPECT_FALSE(a.GetBool(Animator::StringToHash("Attack")));
    // A weapon with no attack state leaves the trigger waiting.
    a.Play("Idle");
    // None of the attack transitions compares Weapon with 9. A trigger is used up only by a
    // transition that is taken, not by one whose other condition fails.
    a.SetInteger("Weapon", 9);
    a.SetTrigger(Animator::StringToHash("Attack"));
    a.Advance(0.01f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(a.GetBool(Animator::StringToHash("Attack")));
}

TEST_F(AnimationTest, PlayByNameSwitchesAtOnce) {
    Animator& a = Make(TestSoldier());
    // Moves 0.4 s into Idle first, so the zero time checked after Play shows that the new state
    // starts from its beginning and does not inherit the old position.
    a.Advance(0.4f);
    a.Play("Run");
    AnimatorStateInfo s = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(s.shortNameHash, Animator::StringToHash("Run"));
    EXPECT_EQ(s.normalizedTime, 0.0f);
    EXPECT_TRUE(s.loop);
    // The second argument is the starting position as a fraction of the clip, so 0.5 begins
    // halfway through.
    a.Play(Animator::StringToHash("Blocking"), 0.5f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Blocking"));
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    // Layer 0 is the only layer.
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(1).shortNameHash, 0);

    log::LogCapture capture;
    // A name that matches no state gives a warning and leaves the current state alone, so Blocking
    // is still playing after both calls.
    a.Play("");
    a.Play("Dance");
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Blocking"));
    EXPECT_EQ(capture.Count(log::Level::Warning), 2);
}

TEST_F(AnimationTest, TransitionsFollowTheirConditions) {
    Animator& a = Make(TestSoldier());
    a.SetFloat("Speed", 3.0f);
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Run");
    a.SetBool("Blocking", true);
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Blocking");
    // Speed is still 3 here, yet the first step only reaches Idle. Run follows on the next step,
    // because each step takes at most one transition.
    a.SetBool("Blocking", false);
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Run");  // one transition per step
    a.SetFloat("Speed", 0.05f);
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a.GetFloat(Animator::StringToHash("Speed")), 0.05f);
}

// An animator that has stood in a state for a while still notices every change that matters:
// a threshold crossed after changes that crossed none, a trigger, and an exit time.
TEST_F(AnimationTest, AStateHeldForLongStillLeavesOnTheFirstChangeThatMatters) {
    Animator& a = Make(TestSoldier());
    const int speed = Animator::StringToHash("Speed");
    // All these values stay below the 0.1 threshold, and each is held for five steps, so the
    // animator has evaluated the state repeatedly without leaving it before 0.11 arrives.
    for (float v : {0.0f, 0.02f, 0.05f, 0.09f}) {
        a.SetFloat(speed, v);
        for (int i = 0; i < 5; ++i) a.Advance(0.02f);
        EXPECT_EQ(a.currentStateName(), "Idle") << v;
    }
    a.SetFloat(speed, 0.11f);
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Run");
    // None of these falls below 0.1, so Run must hold through every change.
    for (float v : {3.0f, 2.5f, 3.4f, 0.2f}) {
        a.SetFloat(speed, v);
        a.Advance(0.02f);
        EXPECT_EQ(a.currentStateName(), "Run") << v;
    }
    // Changing the weapon alone starts no attack, since the trigger condition is still missing.
    // The new number takes effect when the trigger is set below.
    a.SetInteger(Animator::StringToHash("Weapon"), 2);
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Run");
    a.SetTrigger(Animator::StringToHash("Attack"));
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "HammerAttack");
    for (int i = 0; i < 54; ++i) a.Advance(0.02f);  // 1.08 s of the 1.1 s swing
    EXPECT_EQ(a.currentStateName(), "HammerAttack");
    a.Advance(0.02f);
    // The exit to Idle has to fall on this second step. Had it come on the first, this step would
    // already have gone on to Run, because Speed is still 0.2.
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.Advance(0.02f);
    EXPECT_EQ(a.currentStateName(), "Run");  // still at 0.2
}

TEST_F(AnimationTest, ParametersOfTheWrongTypeOrUnknownAreRefusedAndSaidOnce) {
    Animator& a = Make(TestSoldier());
    log::LogCapture capture;
    // A refused call leaves the parameter as it was, so Speed and Weapon below still have their
    // initial values 0 and 1.
    a.SetBool("Speed", true);
    a.SetBool("Speed", true);
    a.SetFloat("Sped", 1.0f);
    a.SetTrigger(Animator::StringToHash("Weapon"));
    EXPECT_EQ(a.GetFloat(Animator::StringToHash("Speed")), 0.0f);
    EXPECT_EQ(a.GetInteger(Animator::StringToHash("Weapon")), 1);
    // Four refused calls give three warnings, since the repeated SetBool on Speed is reported only
    // once.
    EXPECT_EQ(capture.Count(log::Level::Warning), 3);
    EXPECT_TRUE(capture.Contains("float parameter 'Speed' as bool"));
}

TEST_F(AnimationTest, ALoopingClipFiresItsMomentOncePerPass) {
    // The first moment names no receiver type and goes to a component on the object that offers
    // the operation. The second names its type and passes a string along.
    AnimatorController c = AnimatorControllerBuilder("Loop")
                               .Clip("Walk", 0.5f, true)
                               .Moment(0.25f, "ApplyDamage")
                               .Moment(0.1f, "Say", "AnimTestFinisher", Value(std::string("step")))
                               .State("Walk", "Walk")
                               .Build();
    Animator& a = Make(c);
    engine.StepSeconds(2.0);
    // In 2 s the 0.5 s clip makes four passes, and the hit moment falls at 0.25, 0.75, 1.25 and
    // 1.75 s.
    EXPECT_EQ(hitter->hits, 4);
    EXPECT_EQ(finisher->said.size(), 4u);
    EXPECT_EQ(finisher->said.front(), "step");
    // One long step crosses three passes of the 0.25 moment (2.25, 2.75, 3.25).
    a.Advance(1.5f);
    EXPECT_EQ(hitter->hits, 7);
}

TEST_F(AnimationTest, ADisabledAnimatorStandsStill) {
    Animator& a = Make(TestSoldier());
    // Set while the animator can still run, but no frame is stepped before it is disabled. The
    // trigger is kept through the pause and starts the attack after enabling, which then delivers
    // the single hit expected at the end.
    a.SetTrigger(Animator::StringToHash("Attack"));
    a.SetEnabled(false);
    engine.StepSeconds(1.0);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_EQ(hitter->hits, 0);
    a.SetEnabled(true);
    engine.StepSeconds(1.5);
    EXPECT_EQ(hitter->hits, 1);
}

TEST_F(AnimationTest, AMomentWithoutAReceiverIsSaidOnce) {
    AnimatorController c = AnimatorControllerBuilder("Lonely")
                               .Clip("Wave", 0.5f, true)
                               .Moment(0.1f, "Nobody")
                               .State("Wave", "Wave")
                               .Build();
    // Built by hand and not through Make(), so the object carries no receivers at all.
    GameObject& o = engine.CreateObject("Lonely");
    Animator& a = o.AddComponent<Animator>();
    a.SetController(AnimatorGraph::Compile(c));
    log::LogCapture capture;
    engine.StepSeconds(2.0);
    // The moment comes around four times in 2 s, but the missing receiver is reported only the
    // first time. The controller itself compiles, as the moment names no receiver type that could
    // be checked.
    EXPECT_EQ(capture.Count(log::Level::Warning), 1);
    EXPECT_TRUE(capture.Contains("'Nobody'"));
}

TEST_F(AnimationTest, ControllersComeFromTheLibraryByName) {
    RegisterAnimatorController(TestLauncher());
    ASSERT_NE(FindAnimatorController("Launcher"), nullptr);
    EXPECT_EQ(FindAnimatorController("Nothing"), nullptr);

    // As a scene loader fills it: the field is set before the creation moment resolves it.
    Animator* a = nullptr;
    // Build() lets the callback set the controller name before the component's creation step looks
    // it up. By the time Build() returns, the animator already stands in its default state.
    engine.Build([&] {
        a = &engine.CreateObject("Launcher").AddComponent<Animator>();
        a->controller = "Launcher";
    });
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    log::LogCapture capture;
    // An unknown controller name is logged as an error and does not throw, so the rest of the
    // scene can still be built.
    engine.Build([&] { engine.CreateObject("Broken").AddComponent<Animator>().controller = "Nothing"; });
    EXPECT_TRUE(capture.Contains(log::Level::Error, "no animation controller named 'Nothing'"));

    RegisterAnimatorController(AnimatorControllerBuilder("Door").Clip("Shut", 1, false).State("Shut", "Shut").Build());
    EXPECT_NE(FindAnimatorController("Door"), nullptr);
}

// Receivers are found when the animator is bound; one destroyed later gives way to the next in line,
// and one added later is found when none was there.
TEST_F(AnimationTest, AMomentGoesToTheReceiverInLineWhenItFires) {
    AnimatorController c = AnimatorControllerBuilder("Tick")
                               .Clip("Tick", 0.5f, true)
                               .Moment(0.25f, "ApplyDamage")
                               .State("Tick", "Tick")
                               .Build();
    GameObject& o = engine.CreateObject("Clock");
    AnimTestHitter& first = o.AddComponent<AnimTestHitter>();
    // Two receivers offer the same operation, but a moment is delivered to one of them only, the
    // one added first.
    AnimTestHitter& second = o.AddComponent<AnimTestHitter>();
    Animator& a = o.AddComponent<Animator>();
    a.SetController(AnimatorGraph::Compile(c));
    engine.StepSeconds(0.5);
    EXPECT_EQ(first.hits, 1);
    EXPECT_EQ(second.hits, 0);
    engine.Destroy(first);
    // One more pass of the 0.5 s clip: the destroyed receiver is dropped and the next one on the
    // same object takes the moment.
    engine.StepSeconds(0.5);
    EXPECT_EQ(second.hits, 1);

    GameObject& lonely = engine.CreateObject("Lonely");
    Animator& b = lonely.AddComponent<Animator>();
    b.SetController(AnimatorGraph::Compile(c));
    log::LogCapture capture;
    engine.StepSeconds(0.5);
    EXPECT_TRUE(capture.Contains("'ApplyDamage'"));
    // Added after a moment has already failed to find a receiver. The earlier failure is not
    // remembered as final, so the next pass finds this one.
    AnimTestHitter& late = lonely.AddComponent<AnimTestHitter>();
    engine.StepSeconds(0.5);
    EXPECT_EQ(late.hits, 1);
}

// One faulty controller: a label for failure output, the data itself, and a fragment that the
// error text must contain.
struct BadController {
    const char* what;
    AnimatorController controller;
    const char* message;
};

std::vector<BadController> BadControllers() {
    using B = AnimatorControllerBuilder;
    using M = AnimatorConditionMode;
    // A valid controller with a float, a bool, one clip and two states. Each case built on it adds
    // a single fault, so the expected message can only come from that fault.
    auto base = [] { return B("Bad").Float("Speed").Bool("On").Clip("C", 1, true).State("A", "C").State("B", "C"); };
    // Build() accepts all of this data unchecked, and the faults surface only in Compile(). Names
    // are compared across types, so an int called "On" repeats the bool. The last case fails
    // because AnimTestHitter is a registered type whose only operation is "ApplyDamage".
    return {
        {"unknown target state", base().Transition("A", "Z").When("On", M::If).Build(), "state 'Z' does not exist"},
        {"unknown source state", base().Transition("Y", "B").When("On", M::If).Build(), "state 'Y' does not exist"},
        {"unknown parameter", base().Transition("A", "B").When("Sped", M::Greater, 1).Build(),
         "parameter 'Sped' does not exist"},
        {"mode against type", base().Transition("A", "B").When("On", M::Greater, 1).Build(),
         "does not fit the bool parameter 'On'"},
        {"equals on a float", base().Transition("A", "B").When("Speed", M::Equals, 1).Build(),
         "does not fit the float parameter"},
        {"no condition, no exit", base().Transition("A", "B").Build(), "neither conditions nor an exit time"},
        {"unknown clip", base().State("D", "Nope").Build(), "plays clip 'Nope'"},
        {"duplicate state", base().State("A", "C").Build(), "repeats 'A'"},
        {"duplicate parameter", base().Int("On").Build(), "repeats 'On'"},
        {"clip of no length", B("Bad").Clip("C", 0, false).State("A", "C").Build(), "needs a positive length"},
        {"moment past the end", B("Bad").Clip("C", 1, false).Moment(1.5f, "Hit").State("A", "C").Build(),
         "lies outside the clip"},
        {"unknown default", base().DefaultState("Q").Build(), "default state 'Q'"},
        {"no states", B("Bad").Clip("C", 1, false).Build(), "has no states"},
        {"known type without the operation",
         B("Bad").Clip("C", 1, false).Moment(0.5f, "Jump", "AnimTestHitter").State("A", "C").Build(),
         "AnimTestHitter has no operation 'Jump'"},
    };
}

TEST(AnimatorGraphCompile, RefusesBadDataNamingThePlace) {
    for (const BadController& c : BadControllers()) {
        try {
            AnimatorGraph::Compile(c.controller);
            // ADD_FAILURE records the problem without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.what << ": compiled";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            // The error has to name the controller as well as the fault, so that bad data can be
            // located from the message alone.
            EXPECT_NE(text.find("animator controller 'Bad'"), std::string::npos) << c.what << ": " << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        }
    }
}

}  // namespace
