// The small scene helpers: delayed invocation and destruction, animation-event dispatch, random idle
// animation, snapping onto the ground, template copies and screenshot names.

#include "game/util/AnimationsEventsListener.h"
#include "game/util/DestroyDelayed.h"
#include "game/util/DestroyOnDemand.h"
#include "game/util/FloatVariable.h"
#include "game/util/InvokeDelayed.h"
#include "game/util/PlaceOnGround.h"
#include "game/util/PlayRandomAnimation.h"
#include "game/util/ScreenshotTaker.h"
#include "game/util/TemplatesSpawner.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/core/random.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace phx;

namespace {

// Frames of 0.02 s set the grain of time here: a delay of 0.1 s is about five frames.
class SceneHelpersTest : public ::testing::Test {
protected:
    SceneHelpersTest() { engine.SetHeadlessFrameTime(0.02f); }
    Engine engine;
};

TEST_F(SceneHelpersTest, EveryDelayedInvokeWaitsOnItsOwnAndZeroWaitsForTheNextResumption) {
    InvokeDelayed* invoker = nullptr;
    engine.Build([&] { invoker = &engine.CreateObject("Invoker").AddComponent<InvokeDelayed>(); });
    std::vector<double> at;
    // Notes the clock at each call, so that the number of calls and their moments can both be
    // checked.
    invoker->invokeAction.AddListener([&] { at.push_back(engine.clock().time); });
    engine.StepFrames(1);
    const double t0 = engine.clock().time;
    invoker->Invoke(0.0f);
    EXPECT_TRUE(at.empty());  // not within the call
    invoker->Invoke(0.1f);
    invoker->Invoke(0.1f);
    engine.StepFrames(1);
    // One frame later only the zero delay has run out; the two waits of 0.1 s are still pending.
    ASSERT_EQ(at.size(), 1u);
    engine.StepSeconds(0.12);
    ASSERT_EQ(at.size(), 3u);
    // A wait ends on a frame, not between frames, so it may come up to one frame late; the
    // tolerance is just over 0.02. The two equal waits run side by side and end in the same frame,
    // where waiting in turn would put them 0.1 apart.
    EXPECT_NEAR(at[1] - t0, 0.1, 0.021);
    EXPECT_EQ(at[1], at[2]);
    // A deactivated invoker's waits stop.
    invoker->Invoke(0.1f);
    invoker->gameObject().SetActive(false);
    // Three times the delay passes, yet the count stays at 3.
    engine.StepSeconds(0.3);
    EXPECT_EQ(at.size(), 3u);
}

TEST_F(SceneHelpersTest, DestroyDelayedRemovesItsObjectAfterTheDelayAndDestroyOnDemandAtOnce) {
    // An ObjectRef turns false once its object is gone, which a raw pointer cannot tell.
    ObjectRef later, onDemand;
    DestroyOnDemand* destroyer = nullptr;
    engine.Build([&] {
        GameObject& a = engine.CreateObject("Later");
        engine.CreateObject("Child", &a);
        a.AddComponent<DestroyDelayed>().delay = 0.5f;
        later = a;
        GameObject& b = engine.CreateObject("On Demand");
        destroyer = &b.AddComponent<DestroyOnDemand>();
        onDemand = b;
    });
    engine.StepSeconds(0.4);
    EXPECT_TRUE(later);
    destroyer->OnDestrou();
    EXPECT_TRUE(onDemand);  // at the end of the frame
    engine.StepFrames(1);
    EXPECT_FALSE(onDemand);
    // Brings the total to about 0.62 s, past the delay of 0.5.
    engine.StepSeconds(0.2);
    EXPECT_FALSE(later);
    // The child had no component of its own to remove it; it goes with its parent.
    EXPECT_EQ(engine.FindObject("Child"), nullptr);
}

TEST_F(SceneHelpersTest, AnimationEventsRunTheFirstEntryOfANameAndIgnoreUnknownNames) {
    AnimationsEventsListener* listener = nullptr;
    std::string trace;
    engine.Build([&] {
        listener = &engine.CreateObject("Listener").AddComponent<AnimationsEventsListener>();
        listener->events.resize(3);
        // The first and third entries share a name on purpose. Only the first may run, so no c may
        // turn up in the trace.
        listener->events[0].id = "step";
        listener->events[1].id = "swing";
        listener->events[2].id = "step";
        listener->events[0].action.AddListener([&] { trace += "a"; });
        listener->events[1].action.AddListener([&] { trace += "b"; });
        listener->events[2].action.AddListener([&] { trace += "c"; });
    });
    for (const char* name : {"step", "swing", "nothing", "", "step"}) listener->Rise(name);
    EXPECT_EQ(trace, "aba");
}

TEST_F(SceneHelpersTest, ARandomIdleAnimationIsOneOfTheListAndFollowsTheSeed) {
    AnimatorControllerBuilder b("Idle Figure");
    b.Clip("Idle", 1.0f, true).Clip("Run", 1.0f, true).Clip("Attack", 1.0f, true);
    b.State("Idle", "Idle").State("Run", "Run").State("Attack", "Attack").DefaultState("Idle");
    // Figures refer to the controller by its name, so it is registered before the first of them is
    // built.
    RegisterAnimatorController(b.Build());
    // Seeds first, then builds a figure and runs one frame, so whatever the component draws comes
    // after the seed. Returns the name it selected, after checking that the animator really is in
    // that state.
    auto pick = [&](std::uint32_t seed) {
        Random::Seed(seed);
        PlayRandomAnimation* player = nullptr;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Figure");
            auto& animator = o.AddComponent<Animator>();
            animator.controller = "Idle Figure";
            player = &o.AddComponent<PlayRandomAnimation>();
            player->animator = animator;
            player->animations = {"Idle", "Run", "Attack"};
        });
        engine.StepFrames(1);
        EXPECT_EQ(player->animator->currentStateName(), player->selected);
        return player->selected;
    };
    std::set<std::string> seen;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) seen.insert(pick(seed));
    EXPECT_EQ(pick(5), pick(5));
    for (const auto& s : seen) EXPECT_TRUE(s == "Idle" || s == "Run" || s == "Attack") << s;
    // Always taking the same entry would pass the membership check above, so at least two
    // different names have to turn up over the twelve seeds.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(SceneHelpersTest, PlaceOnGroundStandsOnGroundWithinReachAndRemovesWhatHasNone) {
    struct Case {
        float height;  // above the ground's surface
        bool kept;
    };
    // A prop slightly inside the ground is still lifted onto it. The reach ends somewhere between
    // 4.79 and 5.3 above the surface; beyond that the prop is removed.
    const Case cases[] = {{4.0f, true}, {0.0f, true}, {-0.15f, true}, {5.3f, false}, {4.79f, true}};
    // The ground gets a Build of its own, so it is already in place when the props look for it.
    engine.Build([&] {
        GameObject& ground = engine.CreateObject("Ground");
        ground.SetPosition(Vec3(0, -0.5f, 0));
        // A slope: the ground's surface normal leans toward +x.
        ground.SetRotation(glm::angleAxis(glm::radians(-10.0f), Vec3(0, 0, 1)));
        ground.AddComponent<BoxCollider>().size = Vec3(200, 1, 200);
    });
    const Vec3 normal = glm::angleAxis(glm::radians(-10.0f), Vec3(0, 0, 1)) * Vec3(0, 1, 0);
    // The box is 1 thick, so its top face lies 0.5 from the centre along the tilted normal.
    const Vec3 onSurface = Vec3(0, -0.5f, 0) + normal * 0.5f;  // the top face's centre
    float x = -40.0f;
    for (const auto& c : cases) {
        x += 10.0f;
        // Solves dot(p - onSurface, normal) = 0 for y. The slope falls toward +x, so the first
        // prop, at x = -30, has the surface at about 5.3 and the later ones lower.
        const float surfaceY = onSurface.y - (x - onSurface.x) * normal.x / normal.y;  // the slope's height at x
        ObjectRef placed;
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Prop");
            o.SetPosition(Vec3(x, surfaceY + c.height, 0));
            // The prop has no collider, so it cannot be taken for its own ground.
            o.AddComponent<PlaceOnGround>().groundLayer = LayerBit(0);
            placed = o;
        });
        engine.StepFrames(2);
        EXPECT_EQ(static_cast<bool>(placed), c.kept) << c.height;
        if (!placed) continue;
        // A dot product of 1 between unit vectors means that the prop's up axis lies along the
        // normal: it leans with the slope instead of standing upright.
        EXPECT_NEAR(glm::dot(placed->up(), normal), 1.0f, 1e-4f) << c.height;
        // 0.01 above the surface along the normal.
        const Vec3 p = placed->position();
        // The signed distance from the plane; a prop sunk into the ground would give a negative
        // value.
        const float distance = glm::dot(p - onSurface, normal);
        EXPECT_NEAR(distance, 0.01f, 2e-3f) << c.height;
    }
}

TEST_F(SceneHelpersTest, TemplatesAreCopiedAtTheReferenceOrAtTheSpawnerUnrotated) {
    const Template box{"Box",
                       [](Engine& e, GameObject* parent) -> GameObject& { return e.CreateObject("Box", parent); }};
    TemplatesSpawner* spawner = nullptr;
    GameObject* marker = nullptr;
    engine.Build([&] {
        GameObject& s = engine.CreateObject("Spawner");
        // The spawner is turned so that a copy taking over its rotation would differ from the
        // identity checked below.
        s.SetPose(Vec3(1, 2, 3), LookRotation(Vec3(1, 0, 0)));
        spawner = &s.AddComponent<TemplatesSpawner>();
        spawner->templateToSpawn = box;
        // The marker hangs under the turned spawner, but its pose is set in world space, and the
        // copy is expected at that same world pose.
        marker = &engine.CreateObject("Marker", &s);
        marker->SetPose(Vec3(-4, 0, 9), LookRotation(Vec3(0, 0, -1)));
    });
    // No reference is set yet, so the copy takes the spawner's position but not its rotation, and
    // has no parent.
    GameObject* own = spawner->Spawn(box);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->position(), Vec3(1, 2, 3));
    EXPECT_EQ(own->rotation(), IdentityRotation());
    EXPECT_EQ(own->parent(), nullptr);
    spawner->position = *marker;
    GameObject* there = spawner->Spawn(box);
    EXPECT_NEAR(glm::length(there->position() - Vec3(-4, 0, 9)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(there->forward(), Vec3(0, 0, -1)), 1.0f, 1e-5f);
    EXPECT_EQ(there->parent(), nullptr);
    // A template without a build function yields null, not an empty object.
    EXPECT_EQ(spawner->Spawn(Template{}), nullptr);
}

TEST(ScreenshotNameTest, NamesCarryTheMomentsPartsWithoutSeparatorsOrLeadingZeros) {
    struct Case {
        ScreenshotTaker::Moment m;
        const char* stamp;
    };
    // The moment starts with the year, the stamp with month and day. Numbers are written without
    // padding, so 9, 5, 7 stays 9_5_7.
    const Case cases[] = {
        {{2027, 1, 2, 9, 5, 7}, "1-2-2027_9_5_7"},
        {{2026, 12, 24, 0, 0, 0}, "12-24-2026_0_0_0"},
        {{2026, 10, 31, 23, 59, 999}, "10-31-2026_23_59_999"},
    };
    for (const auto& c : cases) {
        const std::string stamp = ScreenshotTaker::Stamp(c.m);
        EXPECT_EQ(stamp, c.stamp);
        // A slash or backslash in the stamp would be read as a folder in the file's path.
        EXPECT_EQ(stamp.find_first_of("/\\"), std::string::npos);
    }
}

TEST(ScreenshotNameTest, TwoShotsInOneMillisecondGoToTwoFilesInTheDataFolder) {
    phx::test::TempDataDir dir;
    const ScreenshotTaker::Moment m{2027, 3, 4, 10, 11, 12};
    const std::string first = ScreenshotTaker::PathFor(dir.path(), m);
    // Nothing is saved by the test between the two calls, yet the second name differs: a name
    // counts as taken once it has been handed out.
    const std::string second = ScreenshotTaker::PathFor(dir.path(), m);
    EXPECT_EQ(first, dir.path() + "/screen_3-4-2027_10_11_12.png");
    EXPECT_EQ(second, dir.path() + "/screen_3-4-2027_10_11_12_2.png");
    // A file left by an earlier run is not overwritten either.
    const ScreenshotTaker::Moment n{2027, 3, 4, 10, 11, 13};
    Storage::WriteFileAtomic(dir.path() + "/screen_3-4-2027_10_11_13.png", "old");
    EXPECT_EQ(ScreenshotTaker::PathFor(dir.path(), n), dir.path() + "/screen_3-4-2027_10_11_13_2.png");
}

TEST(ScreenshotNameTest, AShotWithoutAScreenGoesNowhereButNamesItsFile) {
    phx::test::TempDataDir dir;
    Engine engine;
    ScreenshotTaker* taker = nullptr;
    engine.Build([&] { taker = &engine.CreateObject("Shots").AddComponent<ScreenshotTaker>(); });
    const std::string path = taker->TakeScreenshot();
    // rfind with position 0 can match only at the very start, so this tests for the prefix.
    EXPECT_EQ(path.rfind(dir.path() + "/screen_", 0), 0u) << path;
    EXPECT_FALSE(Storage::FileExists(path));
    // The first shot left no file, and still its name is not given out again.
    EXPECT_NE(taker->TakeScreenshot(), path);
}

TEST(FloatVariableTest, SetChangesTheSharedValueInMemory) {
    auto v = std::make_shared<FloatVariable>();
    // Both entries hold the same pointer, so a value set through the first must show through the
    // second and through v.
    FloatVariablesList list{{v, v}};
    EXPECT_EQ(list.variables[1]->Value(), 0.0f);
    list.variables[0]->Set(2.5f);
    EXPECT_EQ(v->Value(), 2.5f);
}

}  // namespace
