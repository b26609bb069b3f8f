// Automatic graphics quality: the running average, the threshold, measuring on real time,
// applying a stored choice, and the frame-rate cap.

#include "game/util/AutomaticGraphicsQualityTester.h"
#include "game/util/FPS_CAP.h"
#include "platform/render/display.h"
#include "platform/core/log.h"
#include "platform/render/render_pipeline.h"
#include "support/save_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using phx::log::Level;
using phx::log::LogCapture;

namespace {

// Adds two named pipeline configurations and a tester to the save fixture. The active pipeline is
// static state that outlives a test's engine, so it is cleared on the way in and on the way out.
class GraphicsQualityTest : public phx::test::SaveFixture {
protected:
    GraphicsQualityTest() {
        phx::RenderPipeline::SetActive(nullptr);
        low->name = "low";
        medium->name = "medium";
        pipelines->lowSettings = low;
        pipelines->mediumSettings = medium;
    }
    ~GraphicsQualityTest() override { phx::RenderPipeline::SetActive(nullptr); }

    // Puts a tester on a new object and remembers it twice. The tester may remove itself, after
    // which the raw pointer dangles; testerRef turns false then and is what tests ask about
    // survival. A second call rebinds both to the new tester.
    AutomaticGraphicsQualityTester& AddTester() {
        tester = &engine.CreateObject("quality").AddComponent<AutomaticGraphicsQualityTester>();
        tester->renderPipelinesAsset = pipelines;
        testerRef = phx::Ref<AutomaticGraphicsQualityTester>(tester);
        return *tester;
    }
    // Frames of `frameSeconds` real time each, until `seconds` of real time have passed.
    void RunReal(float frameSeconds, double seconds) {
        engine.SetHeadlessFrameTime(frameSeconds);
        // Rounds up, so the time asked for is covered: 6.9 s at 0.05 s makes 138 frames.
        const int frames = static_cast<int>(std::ceil(seconds / frameSeconds));
        for (int i = 0; i < frames; ++i) engine.RunFrame(frameSeconds);
    }

    // Shared pointers let a test compare the active pipeline by identity, not by content.
    std::shared_ptr<phx::RenderPipelineSettings> low = std::make_shared<phx::RenderPipelineSettings>();
    std::shared_ptr<phx::RenderPipelineSettings> medium = std::make_shared<phx::RenderPipelineSettings>();
    std::shared_ptr<GraphicsQualityRenderPipelines> pipelines = std::make_shared<GraphicsQualityRenderPipelines>();
    AutomaticGraphicsQualityTester* tester = nullptr;
    phx::Ref<AutomaticGraphicsQualityTester> testerRef;
};

}  // namespace

TEST(GraphicsQualityAverage, RunningAverageAndThreshold) {
    // Averaging and choosing need no engine, so a bare tester will do. The average goes 20, 30, 40
    // as the three samples come in.
    AutomaticGraphicsQualityTester t;
    t.UpdateCumulativeAverageFPS(20);
    t.UpdateCumulativeAverageFPS(40);
    EXPECT_EQ(t.UpdateCumulativeAverageFPS(60), 40.0f);
    EXPECT_EQ(t.numberOfDataPoints, 3);
    EXPECT_EQ(t.Choose(30.0f), QualitySettingsType::Low);  // at the threshold: Low
    EXPECT_EQ(t.Choose(30.1f), QualitySettingsType::Medium);
    // Comparisons with NaN are false, so a NaN average does not count as at or below the threshold
    // and falls through to Medium.
    EXPECT_EQ(t.Choose(std::numeric_limits<float>::quiet_NaN()), QualitySettingsType::Medium);
}

TEST_F(GraphicsQualityTest, FirstRunMeasuresSevenRealSecondsThenStoresAndApplies) {
    LogCapture log;
    AddTester();
    // 138 frames stop just short of the seven seconds; the four that follow bring the total to 7.1
    // s and the decision.
    RunReal(0.05f, 6.9);
    EXPECT_FALSE(log.Contains("Average FPS: "));
    RunReal(0.05f, 0.2);
    EXPECT_TRUE(log.Contains(Level::Info, "Average FPS: 20"));
    EXPECT_EQ(record().renderSettings, QualitySettingsType::Low);
    EXPECT_EQ(Saved().renderSettings, QualitySettingsType::Low);
    EXPECT_EQ(phx::RenderPipeline::Active(), low);

    // It stays and keeps sampling; the decision is not made again.
    const int samples = tester->numberOfDataPoints;
    // A thousand frames at 100 a second lift the average to about 90: (142 × 20 + 1000 × 100) /
    // 1142. Deciding again would therefore switch to Medium, so Low still being active at the end
    // shows that it was not.
    RunReal(0.01f, 10);
    ASSERT_TRUE(testerRef);
    EXPECT_GT(tester->numberOfDataPoints, samples);
    int averages = 0;
    for (const auto& line : log.lines()) averages += line.text.starts_with("Average FPS: ") ? 1 : 0;
    EXPECT_EQ(averages, 1);
    EXPECT_EQ(phx::RenderPipeline::Active(), low);
}

TEST_F(GraphicsQualityTest, MeasuringCountsRealTimeWhileSamplesUseGameTime) {
    engine.SetTimeScale(0.5f);  // 20 real frames a second are 40 a second of game time
    AddTester();
    RunReal(0.05f, 7.1);
    // Each frame lasts 0.05 s of real time but 0.025 s of game time, hence 40. Sampled in real
    // time the average would be 20 and the choice Low; measured in game time, only 3.55 s would
    // have passed and no choice would be stored yet.
    EXPECT_FLOAT_EQ(tester->currentAverageFps, 40.0f);
    EXPECT_EQ(record().renderSettings, QualitySettingsType::Medium);
    EXPECT_EQ(phx::RenderPipeline::Active(), medium);
}

TEST_F(GraphicsQualityTest, FramesOfZeroGameTimeGiveNoNumberAndMedium) {
    // With game time standing still there is no finite frame rate to average. The measuring period
    // still ends, because it runs on real time, and a NaN average means Medium.
    engine.SetTimeScale(0.0f);
    AddTester();
    RunReal(0.05f, 7.1);
    EXPECT_TRUE(std::isnan(tester->currentAverageFps));
    EXPECT_EQ(record().renderSettings, QualitySettingsType::Medium);
}

TEST_F(GraphicsQualityTest, MissingConfigurationStillStoresTheChoice) {
    pipelines->lowSettings = nullptr;
    // Medium is made active beforehand so that replacing it with the missing low configuration
    // would show.
    phx::RenderPipeline::SetActive(medium);
    AddTester();
    RunReal(0.05f, 7.1);
    EXPECT_EQ(Saved().renderSettings, QualitySettingsType::Low);
    EXPECT_EQ(phx::RenderPipeline::Active(), medium);
}

TEST_F(GraphicsQualityTest, AStoredChoiceIsAppliedAndTheTesterRemovesItself) {
    struct Case {
        std::int32_t stored;
        phx::RenderPipelineAsset activeBefore;
        phx::RenderPipelineAsset activeAfter;
    };
    // Each row stores a choice, sets the active pipeline and gives the one expected afterwards.
    // The rows share one engine, but each gets a fresh tester and its own log capture.
    const Case cases[] = {
        {1, nullptr, low},
        {2, nullptr, medium},
        {2, medium, medium},  // already active: nothing changes
        {7, medium, medium},  // a value from an edited file: no configuration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The cast lets a number through that matches neither configuration, such as 7.
        record().renderSettings = static_cast<QualitySettingsType>(c.stored);
        phx::RenderPipeline::SetActive(c.activeBefore);
        LogCapture log;
        AddTester();
        // Eight seconds is longer than the measuring period, so a tester that stayed and measured
        // would log an average and save a file.
        RunReal(0.05f, 8);
        EXPECT_EQ(phx::RenderPipeline::Active(), c.activeAfter);
        EXPECT_FALSE(testerRef);  // removed at the end of its first frame
        EXPECT_EQ(log.lines().size(), 0u);
        EXPECT_FALSE(phx::Storage::FileExists(dir.File("userPreferences.dat")));  // nothing saved
    }
}

namespace {
// Reads the tester's sample count late in the frame, before the end-of-frame removal.
class QualityPeek : public phx::Component {
public:
    phx::Ref<AutomaticGraphicsQualityTester> tester;
    // -1 means the count was never read, which keeps that case apart from a tester seen with 0
    // samples.
    int seen = -1;
    void LateUpdate() override {
        if (tester) seen = tester->numberOfDataPoints;
    }
};
}  // namespace

TEST_F(GraphicsQualityTest, RemovedTesterTakesNoSample) {
    record().renderSettings = QualitySettingsType::Low;
    AddTester();
    auto& peek = engine.CreateObject("peek").AddComponent<QualityPeek>();
    peek.tester = testerRef;
    engine.RunFrame(0.05f);  // Start removes it; its Update in that same frame must not sample
    // 0 and not -1: the tester still existed late in the frame and had taken no sample.
    EXPECT_EQ(peek.seen, 0);
    EXPECT_FALSE(testerRef);
}

TEST(FpsCap, CreationSetsTheTargetFrameRate) {
    phx::Engine engine;
    // The default cap of 30 applies as soon as the component is added; no frame has to run.
    engine.CreateObject("cap").AddComponent<FPS_CAP>();
    EXPECT_EQ(phx::Display::TargetFrameRate(), 30);
    // Inside Build the field is set before the component takes effect. Outside it, the cap would
    // already have been applied with its default.
    engine.Build([&] { engine.CreateObject("cap60").AddComponent<FPS_CAP>().CAP_AT = 60; });
    EXPECT_EQ(phx::Display::TargetFrameRate(), 60);  // the later setting is in force
    // The target is static and would otherwise carry over into later tests of the same process.
    phx::Display::SetTargetFrameRate(phx::Display::kPlatformFrameRate);
}
