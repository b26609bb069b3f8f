// The singleton access: found in the scene or created and kept, its log lines, the quitting state.

#include "game/util/Singleton.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using phx::log::Level;

namespace {

class SingletonProbe : public Singleton<SingletonProbe> {
public:
    // Static, so the count outlives the instance whose destruction it records. It also carries
    // over between tests, and a test that reads it must set it to zero first.
    static inline int destroyHookCalls = 0;
    bool created = false;
    void OnCreate() override { created = true; }
    void OnSingletonDestroy() override { ++destroyHookCalls; }
};

class OtherSingletonProbe : public Singleton<OtherSingletonProbe> {};

// While it is being created, another thread asks for the instance and is given time to get in.
class SlowSingletonProbe : public Singleton<SlowSingletonProbe> {
public:
    static inline std::thread rival;
    static inline std::atomic<bool> rivalAsking{false};
    // A plain pointer is enough here: the rival thread writes it, and the test reads it only after
    // joining that thread.
    static inline SlowSingletonProbe* rivalGot = nullptr;

    // Runs inside the first instance() call, while the creation is still under way. The rival must
    // not be joined here: its own instance() call waits for this creation to end, so both threads
    // would wait for each other.
    void OnCreate() override {
        rival = std::thread([] {
            rivalAsking = true;
            rivalGot = SlowSingletonProbe::instance();
        });
        while (!rivalAsking) std::this_thread::yield();
        // The flag is set just before the rival calls instance(), so these yields give it time to
        // get into that call while this one has not returned.
        for (int i = 0; i < 20000; ++i) std::this_thread::yield();
    }
};

// The expected texts are compared whole, so spacing and punctuation count, including the two
// spaces before the dash in the last one.
const std::string kProbeCreated =
    "[Singleton] An instance of SingletonProbe is needed in the scene, so '(singleton) SingletonProbe' was "
    "created and is kept across scene loads.";
const std::string kProbeQuitting =
    "[Singleton] Instance 'SingletonProbe' already destroyed on application quit. Won't create again - returning "
    "null.";
const std::string kTooMany =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the scene "
    "might fix it.";

class SingletonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        phx::RegisterSceneBuilder("singleton-empty", [](phx::Engine&, phx::Scene&) {});
        phx::RegisterSceneBuilder("singleton-placed", [](phx::Engine& e, phx::Scene&) {
            e.CreateObject("Placed Probe").AddComponent<SingletonProbe>();
        });
        // The order of creation matters: the test with two instances expects the one created first
        // to be returned.
        phx::RegisterSceneBuilder("singleton-two", [](phx::Engine& e, phx::Scene&) {
            e.CreateObject("First Probe").AddComponent<SingletonProbe>();
            e.CreateObject("Second Probe").AddComponent<SingletonProbe>();
        });
    }
    // Each test is a fresh run of the game; the engine of the previous test put the types in the
    // quitting state when it tore its objects down.
    void SetUp() override {
        SingletonProbe::ResetForNextEngine();
        OtherSingletonProbe::ResetForNextEngine();
        SlowSingletonProbe::ResetForNextEngine();
    }

    // The same line written exactly once, at that level.
    static void ExpectOnce(const phx::log::LogCapture& capture, Level level, const std::string& text) {
        // Lines with other texts are ignored here, so the tests check the number of captured lines
        // separately where nothing else may be logged.
        int n = 0;
        for (const auto& line : capture.lines())
            if (line.text == text) {
                ++n;
                EXPECT_EQ(line.level, level) << text;
            }
        EXPECT_EQ(n, 1) << text;
    }

    phx::Engine e;
};

PHX_REGISTER_COMPONENT(SingletonProbe, [](auto&) {});
PHX_REGISTER_COMPONENT(OtherSingletonProbe, [](auto&) {});
PHX_REGISTER_COMPONENT(SlowSingletonProbe, [](auto&) {});

}  // namespace

TEST_F(SingletonTest, FirstAccessCreatesAnObjectKeptAcrossLoadsAndLaterAccessesAreSilent) {
    phx::log::LogCapture capture;
    SingletonProbe* probe = SingletonProbe::instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->created) << "the creation step runs before the access returns";
    EXPECT_EQ(probe->gameObject().name(), "(singleton) SingletonProbe");
    ASSERT_EQ(capture.lines().size(), 1u);
    ExpectOnce(capture, Level::Info, kProbeCreated);

    // Emptied so that the checks below cover only the later accesses, which must log nothing.
    capture.Clear();
    EXPECT_EQ(SingletonProbe::instance(), probe);
    EXPECT_TRUE(capture.lines().empty());

    // The object was created by the access and not by a scene, so loading another scene must leave
    // the same instance in place.
    e.LoadSceneNow("singleton-empty");
    e.StepFrames(2);
    EXPECT_EQ(SingletonProbe::instance(), probe);
    EXPECT_EQ(e.Count<SingletonProbe>(), 1);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SingletonTest, AnInstancePlacedInTheSceneIsUsedAndDiesWithItsScene) {
    e.LoadSceneNow("singleton-placed");
    // The capture starts after the scene is loaded, so the single line expected below comes from
    // the access itself.
    phx::log::LogCapture capture;
    SingletonProbe* probe = SingletonProbe::instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->gameObject().name(), "Placed Probe");
    ASSERT_EQ(capture.lines().size(), 1u);
    ExpectOnce(capture, Level::Info, "[Singleton] Using instance already created: Placed Probe");

    capture.Clear();
    e.LoadSceneNow("singleton-empty");  // the access did not keep it
    e.StepFrames(1);
    // The death of the placed instance puts the type into the quitting state although the engine
    // is still running. From then on an access returns null with a warning instead of creating a
    // replacement.
    EXPECT_EQ(SingletonProbe::instance(), nullptr);
    EXPECT_EQ(e.Count<SingletonProbe>(), 0) << "no new instance after the placed one died";
    ExpectOnce(capture, Level::Warning, kProbeQuitting);
}

TEST_F(SingletonTest, MoreThanOneInstanceIsAnErrorAndTheFirstIsKept) {
    e.LoadSceneNow("singleton-two");
    phx::log::LogCapture capture;
    SingletonProbe* probe = SingletonProbe::instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->gameObject().name(), "First Probe");
    ExpectOnce(capture, Level::Error, kTooMany);
    // The error is the only line: the message about using an existing instance is not written as
    // well.
    EXPECT_EQ(capture.lines().size(), 1u);
    e.StepFrames(1);
    EXPECT_EQ(e.Count<SingletonProbe>(), 2) << "nothing is destroyed";
    EXPECT_EQ(SingletonProbe::instance(), probe);
}

TEST_F(SingletonTest, AfterTheInstanceIsDestroyedEveryAccessWarnsAndNothingIsCreated) {
    SingletonProbe* probe = SingletonProbe::instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(OtherSingletonProbe::instance(), nullptr);
    // Tearing down the engines of earlier tests may have raised this static count, so it is
    // cleared right before the destruction being measured.
    SingletonProbe::destroyHookCalls = 0;
    e.Destroy(probe->gameObject());
    e.StepFrames(1);
    EXPECT_EQ(SingletonProbe::destroyHookCalls, 1) << "the derived destruction step ran";
    phx::log::LogCapture capture;
    EXPECT_EQ(SingletonProbe::instance(), nullptr);
    EXPECT_EQ(SingletonProbe::instance(), nullptr);
    EXPECT_EQ(e.Count<SingletonProbe>(), 0);
    // Two accesses give two warnings, so the warning is repeated each time and not limited to the
    // first access.
    ASSERT_EQ(capture.lines().size(), 2u);
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.level, Level::Warning);
        EXPECT_EQ(line.text, kProbeQuitting);
    }
    EXPECT_NE(OtherSingletonProbe::instance(), nullptr) << "each type has its own state";
}

TEST_F(SingletonTest, AnAccessFromAnotherThreadWaitsForTheCreationUnderWay) {
    phx::log::LogCapture capture;
    SlowSingletonProbe* mine = SlowSingletonProbe::instance();
    // Joined before any ASSERT can leave the test, because a static std::thread that is still
    // joinable at program exit would call std::terminate. The join also makes rivalGot ready to
    // read.
    SlowSingletonProbe::rival.join();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(SlowSingletonProbe::rivalGot, mine);
    EXPECT_EQ(e.Count<SlowSingletonProbe>(), 1);
    ASSERT_EQ(capture.lines().size(), 1u) << "the rival neither created nor looked up a second time";
    // Searching backward from position 0 can match only at the start of the text, so this is a
    // prefix test.
    EXPECT_EQ(capture.lines()[0].text.rfind("[Singleton] An instance of SlowSingletonProbe", 0), 0u);
}
