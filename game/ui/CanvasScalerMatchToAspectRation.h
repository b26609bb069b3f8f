#pragma once
// Picks the canvas scaler's end from the screen's shape: screens wider than 9 : 19.5 fit their height
// (match 1), screens as narrow or narrower fit their width (match 0); inverseScale swaps the two.
// The ratio and the reference shape are both single-precision floats, so a 1080 x 2340 screen
// compares equal to the reference and fits its width. Set on creation and again whenever the screen
// changes size (the renderer's Screen, which the window keeps current, is watched every frame); a
// screen with no height (a minimised window) keeps the match it has.
// Assumes: a CanvasScaler on the same object.
// `CanvasScalerMatchToAspectRation` keeps the spelling the game has always used: content files name it so.

#include "platform/core/engine.h"
#include "platform/core/types.h"
#include "platform/ui/ui.h"

class CanvasScalerMatchToAspectRation : public phx::Component {
public:
    bool inverseScale = false;

    static constexpr float kPerfectAspect = 6.0f / 13.0f;  // 0.46153846f

    void OnCreate() override;
    void Update() override;

    void CalculateAndSetAspectRatio();
    static float Scale(float perfectAspect, float ratio) { return ratio > perfectAspect ? 1.0f : 0.0f; }
    static float InverseScale(float perfectAspect, float ratio) { return ratio > perfectAspect ? 0.0f : 1.0f; }
    // The match for a screen of width x height pixels; `current` when the screen has no height.
    static float MatchFor(int width, int height, bool inverse, float current);

private:
    phx::Ref<phx::CanvasScaler> scaler;
    int seenWidth_ = -1, seenHeight_ = -1;
};
