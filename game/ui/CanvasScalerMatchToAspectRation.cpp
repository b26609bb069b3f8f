// The screen's size is watched once per frame rather than told: a resize, a rotation and the first
// real size of a window that opened at 0 x 0 all come the same way, and the check is two compares.

#include "game/ui/CanvasScalerMatchToAspectRation.h"

#include "platform/content/registry.h"
#include "platform/render/render.h"

PHX_REGISTER_COMPONENT(CanvasScalerMatchToAspectRation, [](auto& t) {
    t.Field("inverseScale", &CanvasScalerMatchToAspectRation::inverseScale);
    t.Operation("CalculateAndSetAspectRatio", &CanvasScalerMatchToAspectRation::CalculateAndSetAspectRatio);
});

float CanvasScalerMatchToAspectRation::MatchFor(int width, int height, bool inverse, float current) {
    if (height <= 0) return current;
    // Pixel counts are whole numbers; the division is made in floats on purpose (see the header).
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    return inverse ? InverseScale(kPerfectAspect, ratio) : Scale(kPerfectAspect, ratio);
}

void CanvasScalerMatchToAspectRation::OnCreate() {
    scaler = GetComponent<phx::CanvasScaler>();
    CalculateAndSetAspectRatio();
}

void CanvasScalerMatchToAspectRation::Update() {
    if (phx::Screen::width() != seenWidth_ || phx::Screen::height() != seenHeight_) CalculateAndSetAspectRatio();
}

void CanvasScalerMatchToAspectRation::CalculateAndSetAspectRatio() {
    seenWidth_ = phx::Screen::width();
    seenHeight_ = phx::Screen::height();
    if (phx::CanvasScaler* s = scaler.get())
        s->SetMatchWidthOrHeight(MatchFor(seenWidth_, seenHeight_, inverseScale, s->matchWidthOrHeight));
}
