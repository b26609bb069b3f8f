// The aspect matcher: which end of the canvas scaler a screen's shape picks, and when it picks again.

#include "game/ui/CanvasScalerMatchToAspectRation.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

using Matcher = CanvasScalerMatchToAspectRation;

// The screen size is the process's; every test leaves it as the headless default.
class CanvasScalerMatch : public ::testing::Test {
protected:
    ~CanvasScalerMatch() override { Screen::SetSize(1080, 1920); }

    void Build(bool inverse) {
        engine.Build([&] {
            GameObject& o = engine.CreateObject("Overlay");
            o.AddComponent<Canvas>();
            scaler = &o.AddComponent<CanvasScaler>();
            scaler->SetMatchWidthOrHeight(0.5f);  // neither end, so every outcome is a choice
            o.AddComponent<Matcher>().inverseScale = inverse;
        });
    }

    Engine engine;
    CanvasScaler* scaler = nullptr;
};

}  // namespace

TEST_F(CanvasScalerMatch, TheScreensShapePicksAnEnd) {
    struct Case {
        int width, height;
        float match;  // without inverseScale; inverseScale gives the other end
    };
    const Case cases[] = {
        {1080, 1920, 1.0f},  // 0.5625: wider than the reference, fits the height
        {1080, 2340, 0.0f},  // exactly the reference shape in single precision: fits the width
        {1170, 2532, 1.0f},  // 0.46208531: a hair wider
        {1000, 2340, 0.0f},  // narrower
        {1920, 1080, 1.0f},  // landscape
    };
    for (bool inverse : {false, true}) {
        for (const Case& c : cases) {
            const float want = inverse ? 1.0f - c.match : c.match;
            EXPECT_EQ(Matcher::MatchFor(c.width, c.height, inverse, 0.5f), want)
                << c.width << " x " << c.height << (inverse ? " inverse" : "");
        }
        // No height: what the scaler had stays.
        EXPECT_EQ(Matcher::MatchFor(1080, 0, inverse, 0.25f), 0.25f);
    }
    EXPECT_EQ(static_cast<float>(1080) / static_cast<float>(2340), Matcher::kPerfectAspect);

    // On creation, from the screen's size.
    Screen::SetSize(1080, 2340);
    Build(true);
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.0f);
}

TEST_F(CanvasScalerMatch, AResizePicksAgain) {
    Screen::SetSize(1080, 1920);
    Build(false);
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.0f);
    struct Step {
        int width, height;
        float match;
    };
    const Step steps[] = {
        {1080, 2340, 0.0f},  // the window was made taller
        {1920, 1080, 1.0f},  // turned to landscape
        {1000, 2340, 0.0f},
        {1170, 2532, 1.0f},
    };
    for (const Step& s : steps) {
        Screen::SetSize(s.width, s.height);
        engine.StepFrames(1);
        EXPECT_EQ(scaler->matchWidthOrHeight, s.match) << s.width << " x " << s.height;
    }
    // Set again by hand, it reads the screen as it is.
    scaler->SetMatchWidthOrHeight(0.5f);
    engine.FindFirst<Matcher>()->CalculateAndSetAspectRatio();
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.0f);
}
