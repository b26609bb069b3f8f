// The aspect matcher: which end of the canvas scaler a screen's shape picks, and when it picks again.

#include "game/ui/CanvasScalerMatchToAspectRation.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {

struct Overlay {
    Overlay(Engine& e, bool inverse) {
        e.Build([&] {
            GameObject& o = e.CreateObject("Overlay");
            o.AddComponent<Canvas>();
            scaler = &o.AddComponent<CanvasScaler>();
            scaler->SetMatchWidthOrHeight(0.5f);  // neither end, so every outcome is a choice
            matcher = &o.AddComponent<CanvasScalerMatchToAspectRation>();
            matcher->inverseScale = inverse;
        });
    }
    CanvasScaler* scaler;
    CanvasScalerMatchToAspectRation* matcher;
};

}  // namespace

TEST(CanvasScalerMatch, TheScreensShapePicksAnEnd) {
    struct Case {
        float width, height;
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
            Engine e;
            Input::system()->SetScreenSize({c.width, c.height});
            Overlay o(e, inverse);
            const float want = inverse ? 1.0f - c.match : c.match;
            EXPECT_EQ(o.scaler->matchWidthOrHeight, want)
                << c.width << " x " << c.height << (inverse ? " inverse" : "");
        }
    }
    EXPECT_EQ(static_cast<float>(1080) / static_cast<float>(2340), CanvasScalerMatchToAspectRation::kPerfectAspect);
}

TEST(CanvasScalerMatch, AResizePicksAgainAndAScreenWithNoHeightKeepsTheMatch) {
    Engine e;
    InputSystem& in = *Input::system();
    in.SetScreenSize({1080, 1920});
    Overlay o(e, false);
    EXPECT_EQ(o.scaler->matchWidthOrHeight, 1.0f);
    struct Step {
        Vec2 screen;
        float match;
    };
    const Step steps[] = {
        {{1080, 2340}, 0.0f},  // the window was made taller
        {{1080, 0}, 0.0f},  // minimised: no height, the match stays
        {{1920, 1080}, 1.0f},  // turned to landscape
        {{0, 0}, 1.0f},       {{1170, 2532}, 1.0f},
    };
    for (const Step& s : steps) {
        in.SetScreenSize(s.screen);
        e.StepFrames(1);
        EXPECT_EQ(o.scaler->matchWidthOrHeight, s.match) << s.screen.x << " x " << s.screen.y;
    }
}
