// Scene changes behind the fading screen, the start-up scene and the restart key.

#include "app/HeadlessRun.h"
#include "game/content/GameContent.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelsLibrary.h"
#include "game/flow/LoadingCanvasController.h"
#include "game/flow/RestartScene.h"
#include "game/progress/UserPreferences.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace phx;

namespace {

// Runs scene changes on a headless engine and checks the fade, the input blocking and the scene
// that ends up loaded. The fixture registers two scenes, builds a canvas with a linear fade and
// records each scene change it is told of. Its tests request a scene through the controller's
// static calls, then step frames and read the image's alpha. Two further tests make their own
// engine: one has no canvas, the other starts from the real start scene.
struct Marker : Component {};

class LoadingCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each scene creates one named object, so finding that object proves the scene was built.
        RegisterSceneBuilder("scene-a", [](Engine& e, Scene&) { e.CreateObject("in-a"); });
        RegisterSceneBuilder("scene-b", [](Engine& e, Scene&) { e.CreateObject("in-b"); });
        // With frames of 0.1 s and a fade of 0.5 s, linear easing moves the alpha by 0.1 / 0.5 =
        // 0.2 a frame.
        engine.SetHeadlessFrameTime(0.1f);
        engine.Build([&] {
            GameObject& canvas = engine.CreateObject("Loading Canvas");
            group = &canvas.AddComponent<GroupOpacity>();
            image = &engine.CreateObject("Fade", &canvas).AddComponent<Image>();
            loading = &canvas.AddComponent<LoadingCanvasController>();
            loading->raycaster = group;
            loading->fadingImage = image;
            loading->fadingTime = 0.5f;
            loading->easingFunctionIn = Easings::Functions::Linear;
            loading->easingFunctionOut = Easings::Functions::Linear;
        });
        LoadingCanvasController::OnSceneChange.SubscribeCallable(&onChange);
    }
    // The event is static and outlives the fixture, while the callable is a member of it, so the
    // same address must be unsubscribed before the fixture is destroyed.
    void TearDown() override { LoadingCanvasController::OnSceneChange.UnsubscribeCallable(&onChange); }

    // Frames until the fade is over, recording the alpha after each.
    std::vector<float> RunFade() {
        std::vector<float> alphas;
        // The test for an empty list forces at least one step, and the limit of 40 frames (4 s)
        // ends the loop if a fade never does.
        for (int i = 0; i < 40 && (loading->fading() || alphas.empty()); ++i) {
            engine.StepFrames(1);
            alphas.push_back(image->color.a);
        }
        return alphas;
    }

    std::vector<std::string> changes;
    std::function<void(std::string)> onChange = [this](std::string s) {
        // Needs a name of at least 6 characters: substr(6) cuts "scene-a" to "a", which leads to
        // the object "in-a". The text holds what was true at the moment of the event, with the
        // alpha cut to two decimals.
        changes.push_back(s + (engine.FindObject("in-" + s.substr(6)) ? " loaded" : " missing") + " at alpha " +
                          std::to_string(image->color.a).substr(0, 4));
    };
    Engine engine;
    // The engine owns what these point to; they are set in SetUp and hold while the canvas exists.
    GroupOpacity* group = nullptr;
    Image* image = nullptr;
    LoadingCanvasController* loading = nullptr;
};

}  // namespace

TEST_F(LoadingCanvasTest, FadesInLoadsBehindTheCoverAndFadesOut) {
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    LoadingCanvasController::LoadSceneAsync("scene-a");
    EXPECT_TRUE(group->blocksRaycasts);  // touches are taken from the first moment
    const std::vector<float> alphas = RunFade();
    // Five frames up and five down are the least a full change can take.
    ASSERT_GE(alphas.size(), 10u);
    // Up through 0.2, 0.4, 0.6, 0.8, then covered while the scene loads, then down to exactly 0.
    EXPECT_FLOAT_EQ(alphas[0], 0.2f);
    EXPECT_FLOAT_EQ(alphas[3], 0.8f);
    EXPECT_FLOAT_EQ(alphas[4], 1.0f);
    float lastUp = 0.0f;
    bool fell = false;
    for (std::size_t i = 1; i < alphas.size(); ++i) {
        // Set before the check below, so the rise is tested for never dipping and the way down is
        // left out of it.
        if (alphas[i] < alphas[i - 1]) fell = true;
        if (!fell) {
            EXPECT_GE(alphas[i], lastUp);
        }
        lastUp = alphas[i];
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(alphas.back(), 0.0f);
    // The frame before the last still shows some cover, so the fade ends in the same frame in
    // which the alpha reaches 0.
    EXPECT_GT(alphas[alphas.size() - 2], 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(LoadingCanvasController::Current(), "scene-a");
    EXPECT_EQ(changes, (std::vector<std::string>{"scene-a loaded at alpha 1.00"}));
    // The canvas lives on across the load.
    EXPECT_EQ(LoadingCanvasController::instance(), loading);
}

TEST_F(LoadingCanvasTest, ARequestDuringAFadeIsDropped) {
    LoadingCanvasController::LoadSceneAsync("scene-a");
    // No frame has run since the first request, yet the second is already refused; it is not
    // queued either, as scene-b never appears.
    LoadingCanvasController::LoadSceneAsync("scene-b");
    RunFade();
    EXPECT_EQ(LoadingCanvasController::Current(), "scene-a");
    EXPECT_EQ(engine.FindObject("in-b"), nullptr);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(LoadingCanvasTest, FadesCountRealTime) {
    // At scale 0 scaled time stands still, so a fade that counted it would leave RunFade at its
    // frame limit.
    engine.SetTimeScale(0.0f);
    LoadingCanvasController::LoadSceneAsync("scene-a");
    const auto alphas = RunFade();
    EXPECT_EQ(LoadingCanvasController::Current(), "scene-a");
    EXPECT_EQ(alphas.back(), 0.0f);
}

TEST_F(LoadingCanvasTest, ASecondControllerWarnsAndRemovesItself) {
    log::LogCapture cap;
    GameObject& other = engine.CreateObject("Another Canvas");
    other.AddComponent<LoadingCanvasController>();
    EXPECT_TRUE(cap.Contains(log::Level::Warning,
                             "Trying to instantiate new Loading Canvas Controller, this shouldn't happend!"));
    // The reference turns false once the object is destroyed, where the plain reference would
    // dangle. The removal is complete only after a frame.
    ObjectRef ref = other;
    engine.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(LoadingCanvasController::instance(), loading);
}

TEST_F(LoadingCanvasTest, UnloadOfANameThatIsNotLoadedIsAbsent) {
    EXPECT_EQ(LoadingCanvasController::UnloadSceneAsync("scene-z"), nullptr);
}

TEST(LoadingWithoutCanvas, LoadsAtOnceWithoutAFade) {
    RegisterSceneBuilder("scene-c", [](Engine& e, Scene&) { e.CreateObject("in-c"); });
    Engine engine;
    ASSERT_EQ(LoadingCanvasController::instance(), nullptr);
    LoadingCanvasController::LoadSceneAsync("scene-c");
    // One frame is enough here, since no fade has to run first.
    engine.StepFrames(1);
    EXPECT_EQ(LoadingCanvasController::Current(), "scene-c");
}

TEST(StartupScene, LoadsTheLevelTheSaveNamesAndTheRestartKeyNeedsDevMode) {
    test::TempDataDir dir;
    GameContent::Install();
    UserPreferences::ResetForNextEngine();
    {
        // The inner block destroys the engine before the preferences are reset again below.
        Engine engine;
        engine.LoadSceneNow(kFileStartScene);
        // Waits for the level's controller, for 120 frames at most, so a load that fails ends in a
        // failed check and not in an endless loop.
        for (int i = 0; i < 120 && !engine.FindFirst<GameController>(); ++i) engine.StepFrames(1);
        // A new save names the first level of the catalogue.
        EXPECT_EQ(LoadingCanvasController::Current(),
                  Content::LoadAsset<LevelsLibrary>("assets/catalogue").GetLevel(0)->scene);
        engine.StepFrames(60);  // the fade back is over
        EXPECT_FALSE(LoadingCanvasController::instance()->fading());

        // R without --dev does nothing; with it the level reloads at once, from its start.
        const Ref<GameController> first = engine.FindFirst<GameController>();
        Input::system()->KeyDown({Key::R, 'r'});
        engine.StepFrames(2);
        EXPECT_TRUE(first);
        RestartScene::devMode = true;
        Input::system()->KeyDown({Key::R, 'r'});
        engine.StepFrames(2);
        // The flag is static, so it is put back before the assertion below, which could leave the
        // test early.
        RestartScene::devMode = false;
        GameController* second = engine.FindFirst<GameController>();
        ASSERT_NE(second, nullptr);
        // The old reference going false proves that the first controller was destroyed; finding a
        // controller alone could mean the old one was still there.
        EXPECT_FALSE(first);  // the level was built anew
        EXPECT_FALSE(LoadingCanvasController::instance()->fading());  // no fade for the reload
    }
    UserPreferences::ResetForNextEngine();
}
