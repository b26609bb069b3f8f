// The screen's size is watched once per frame rather than told: a resize, a rotation and the first
// real size of a window that opened at 0 x 0 all come the same way, and the check is two compares.

#include "game/ui/CanvasScalerMatchToAspectRation.h"

#include "platform/input.h"
#include "platform/registry.h"

PHX_REGISTER_COMPONENT(CanvasScalerMatchToAspectRation, [](auto& t) {
    t.Field("inverseScale", &CanvasScalerMatchToAspectRation::inverseScale);
    t.Operation("CalculateAndSetAspectRatio", &CanvasScalerMatchToAspectRation::CalculateAndSetAspectRatio);
});

phx::Vec2 CanvasScalerMatchToAspectRation::ScreenSize() {
    const phx::InputSystem* input = phx::Input::system();
    return input ? input->screenSize() : phx::Vec2(0.0f);
}

void CanvasScalerMatchToAspectRation::OnCreate() {
    scaler = GetComponent<phx::CanvasScaler>();
    CalculateAndSetAspectRatio();
}

void CanvasScalerMatchToAspectRation::Update() {
    if (ScreenSize() != seenSize_) CalculateAndSetAspectRatio();
}

void CanvasScalerMatchToAspectRation::CalculateAndSetAspectRatio() {
    const phx::Vec2 size = ScreenSize();
    seenSize_ = size;
    phx::CanvasScaler* s = scaler.get();
    if (!s || !(size.y > 0.0f)) return;
    // Pixel counts are whole numbers; the division is made in floats on purpose (see the header).
    const float ratio = static_cast<float>(static_cast<int>(size.x)) / static_cast<float>(static_cast<int>(size.y));
    s->SetMatchWidthOrHeight(inverseScale ? InverseScale(kPerfectAspect, ratio) : Scale(kPerfectAspect, ratio));
}
