// Level reports through the listener chain to the publisher kit's record, and app activation.

#include "game/analytics/AnalyticsController.h"
#include "game/analytics/AnalyticsListenerFactory.h"
#include "game/analytics/AnalyticsListenersCompact.h"
#include "game/analytics/FacebookAnalyticsController.h"
#include "game/analytics/QUOVAnalyticsListener.h"
#include "platform/core/engine.h"
#include "platform/content/json.h"
#include "platform/kits/kit_record.h"
#include "platform/core/log.h"
#include "platform/kits/social_sdk.h"
#include "platform/content/storage.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using phx::JsonValue;
using phx::log::Level;
using phx::log::LogCapture;

namespace {

// Reads the record from disk on every call, so a test calls it again after each step to see what
// was added. The exact counts below rely on a record that starts empty, and no file gives an empty
// list.
std::vector<JsonValue> KitLines() {
    std::vector<JsonValue> out;
    if (!phx::Storage::FileExists(phx::KitRecordPath())) return out;
    std::istringstream in(phx::Storage::ReadFile(phx::KitRecordPath()));
    for (std::string line; std::getline(in, line);) out.push_back(JsonValue::Parse(line));
    return out;
}

// Keeps the record's order and drops arguments and times, so a test can compare a whole sequence
// of calls with one vector. Each line must carry both a kit and an event key.
std::vector<std::string> Events(const std::vector<JsonValue>& lines, std::string_view kit) {
    std::vector<std::string> out;
    for (const JsonValue& l : lines)
        if (l.Find("kit")->AsString() == kit) out.push_back(l.Find("event")->AsString());
    return out;
}

// Records what it receives; can be told to throw.
class Probe : public IAnalyticsListener {
public:
    explicit Probe(std::vector<std::string>& trace, std::string name, bool throws = false)
        : trace_(trace), name_(std::move(name)), throws_(throws) {}
    void OnLevelStart(std::int32_t id) override { Note("start", id); }
    void OnLevelFinished(std::int32_t id) override { Note("finished", id); }
    void OnLevelFailed(std::int32_t id) override { Note("failed", id); }

private:
    // Writes the trace before it throws, so a call that fails still leaves its entry; the fan-out
    // test relies on this to show which listener was reached last.
    void Note(const char* what, std::int32_t id) {
        trace_.push_back(name_ + " " + what + " " + std::to_string(id));
        if (throws_) throw std::runtime_error("listener failed");
    }
    // Held by reference: the probes of one test share a vector, which shows the order of calls
    // across listeners, and it must outlive them.
    std::vector<std::string>& trace_;
    std::string name_;
    bool throws_;
};

}  // namespace

TEST(QUOVAnalytics, ReportsBecomeKitEventsAndLogLines) {
    phx::test::TempDataDir dir;
    phx::Engine engine;
    // Moves the clock off zero, so that the time compared below is a real reading and not a
    // default; the check for more than 0.4 guards this.
    engine.StepFrames(30);
    LogCapture log;
    QUOVAnalyticsListener quov;
    quov.OnLevelStart(12);
    quov.OnLevelFailed(0);
    quov.OnLevelFinished(-3);

    const auto lines = KitLines();
    ASSERT_EQ(lines.size(), 3u);
    // The whole line is compared, which also fixes the order of the keys. Only the start event has
    // a level argument beside its parameters; the other two are checked to have none.
    EXPECT_EQ(lines[0].Dump(),
              R"({"kit":"publisher_kit","event":"MissionStarted","args":{"level":12,)"
              R"("parameters":{"missionName":"12 Level"}},"time":)" +
                  JsonValue::Number(engine.clock().time).Dump() + "}");
    EXPECT_EQ(lines[1].Find("event")->AsString(), "MissionFailed");
    EXPECT_EQ(lines[1].Find("args")->Dump(), R"({"parameters":{"missionName":"0 Level"}})");
    EXPECT_EQ(lines[2].Find("event")->AsString(), "MissionComplete");
    EXPECT_EQ(lines[2].Find("args")->Dump(), R"({"parameters":{"missionName":"-3 Level"}})");
    EXPECT_GT(engine.clock().time, 0.4);

    EXPECT_TRUE(log.Contains(Level::Info, "QUOV LEVELE START: 12"));
    EXPECT_TRUE(log.Contains(Level::Info, "QUOV LEVELE FAILED"));
    EXPECT_TRUE(log.Contains(Level::Info, "QUOV LEVELE FINISHED"));
}

TEST(AnalyticsChain, FactoryMakesOneQuovListenerAndTheControllerReportsOnce) {
    const auto made = AnalyticsListenerFactory::Create();
    const auto* compact = dynamic_cast<const AnalyticsListenersCompact*>(made.get());
    ASSERT_NE(compact, nullptr);
    ASSERT_EQ(compact->analyticsListeners().size(), 1u);
    EXPECT_NE(dynamic_cast<const QUOVAnalyticsListener*>(compact->analyticsListeners()[0].get()), nullptr);
    EXPECT_EQ(&AnalyticsController::listener(), &AnalyticsController::listener());  // made once

    phx::test::TempDataDir dir;
    AnalyticsController::OnLevelStart(4);
    EXPECT_EQ(Events(KitLines(), "publisher_kit"), std::vector<std::string>{"MissionStarted"});
}

TEST(AnalyticsChain, TwoCompletionReportsOfOneWonLevelReachTheRecordAsTwoLines) {
    phx::test::TempDataDir dir;
    LogCapture log;
    // The controller reports a win with the saved level index and then with the level number.
    AnalyticsController::OnLevelFinished(3);
    AnalyticsController::OnLevelFinished(4);
    const auto lines = KitLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Find("args")->Dump(), R"({"parameters":{"missionName":"3 Level"}})");
    EXPECT_EQ(lines[1].Find("args")->Dump(), R"({"parameters":{"missionName":"4 Level"}})");
    int finishedLines = 0;
    for (const auto& l : log.lines()) finishedLines += l.text == "QUOV LEVELE FINISHED";
    EXPECT_EQ(finishedLines, 2);
}

TEST(AnalyticsChain, CompactFansOutInOrderAndStopsAtAnError) {
    std::vector<std::string> trace;
    AnalyticsListenersCompact compact;
    auto a = std::make_shared<Probe>(trace, "a");
    compact.AddListener(a);
    // A null listener is dropped when added, so the four additions leave three entries; a stays in
    // twice and is therefore called twice, before and after b.
    compact.AddListener(nullptr);
    compact.AddListener(std::make_shared<Probe>(trace, "b"));
    compact.AddListener(a);
    EXPECT_EQ(compact.analyticsListeners().size(), 3u);
    compact.OnLevelFailed(7);
    EXPECT_EQ(trace, (std::vector<std::string>{"a failed 7", "b failed 7", "a failed 7"}));

    trace.clear();
    AnalyticsListenersCompact failing;
    // The first probe throws after noting its call. The exception passes through the fan-out to
    // the caller, so the second probe never gets the start of level 1.
    failing.AddListener(std::make_shared<Probe>(trace, "x", true));
    failing.AddListener(std::make_shared<Probe>(trace, "y"));
    EXPECT_THROW(failing.OnLevelStart(1), std::runtime_error);
    EXPECT_EQ(trace, std::vector<std::string>{"x start 1"});
}

// The SDK's state is static and would carry over to the next test, such as the manual mode set
// below, so it is reset on both sides. The directory is a member, so it outlives both resets.
class FacebookAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { phx::SocialSdk::ResetForTests(); }
    void TearDown() override { phx::SocialSdk::ResetForTests(); }
    phx::test::TempDataDir dir;
};

TEST_F(FacebookAnalyticsTest, CreationInitialisesThenActivatesAndSurvivesSceneLoads) {
    // The builder adds nothing to the scene, so an object found after the second load can only be
    // the one that lived through it.
    phx::RegisterSceneBuilder("facebook-empty", [](phx::Engine&, phx::Scene&) {});
    phx::Engine engine;
    engine.LoadSceneNow("facebook-empty");
    phx::GameObject& o = engine.CreateObject("facebook");
    // Adding the component runs the whole sequence at once, with no frame stepped. In the default
    // mode the initialisation completes before AddComponent returns, so ActivateApp is already
    // recorded.
    o.AddComponent<FacebookAnalyticsController>();
    EXPECT_EQ(Events(KitLines(), "social_sdk"),
              (std::vector<std::string>{"IsInitialized", "Init", "Initialized", "ActivateApp"}));

    const phx::ObjectRef ref = o.ref();
    engine.LoadSceneNow("facebook-empty");
    engine.StepFrames(1);
    EXPECT_TRUE(ref);
}

TEST_F(FacebookAnalyticsTest, PauseCallsNothingAndResumeActivatesOrInitialisesAgain) {
    phx::Engine engine;
    // Has to come before the component is added, because creation already starts the
    // initialisation. In manual mode it stays pending, so neither Initialized nor ActivateApp is
    // recorded.
    phx::SocialSdk::SetInitModeForTests(phx::SocialSdk::InitMode::Manual);
    engine.CreateObject("facebook").AddComponent<FacebookAnalyticsController>();
    EXPECT_EQ(Events(KitLines(), "social_sdk"), (std::vector<std::string>{"IsInitialized", "Init"}));

    // Counting the calls shows that a pause does not even ask IsInitialized.
    const int calls = phx::SocialSdk::CallCountForTests();
    engine.NotifyApplicationPause(true);
    EXPECT_EQ(phx::SocialSdk::CallCountForTests(), calls);

    // Still not initialised: every resume starts the initialisation again; nothing is activated yet.
    engine.NotifyApplicationPause(false);
    engine.NotifyApplicationPause(false);
    auto events = Events(KitLines(), "social_sdk");
    // One Init from the creation and one from each of the two resumes make three.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Init"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ActivateApp"), 0);

    // The SDK completes: each queued callback activates the app.
    phx::SocialSdk::CompleteInitForTests();
    events = Events(KitLines(), "social_sdk");
    EXPECT_EQ(std::count(events.begin(), events.end(), "ActivateApp"), 3);

    // Initialised now: a resume activates at once, without another initialisation.
    engine.NotifyApplicationPause(false);
    events = Events(KitLines(), "social_sdk");
    // Only the last two entries belong to this resume; the earlier ones come from the steps above.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"IsInitialized", "ActivateApp"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "Init"), 3);
}
