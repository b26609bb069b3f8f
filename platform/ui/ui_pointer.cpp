// The pointer's way to buttons.
//
// One press at a time: the press hit-tests where it lands and remembers the button it belongs to;
// the release hit-tests where it lands and clicks only when that is the same live button. A release
// that came in the same frame as its press waits for the next frame, so the click and the press never
// share a frame (a tap that shows an overlay cannot also reach that overlay as a press). When a
// release and a new press arrive between two frames with the pointer held now, the release is the
// older event and is handled first.

#include "platform/input/input.h"
#include "platform/content/registry.h"
#include "platform/ui/ui.h"

namespace phx {

static const bool kUiPointerRegistered = [] {
    // After input (order 0), before anything reads the joystick.
    RegisterEngineSystem("ui pointer", 10, [](Engine& e) { return std::make_unique<UiPointer>(e); });
    return true;
}();

void UiPointer::BeginFrame() {
    InputSystem* input = engine_.system<InputSystem>();
    if (!input) return;
    if (releaseNextFrame_) {
        releaseNextFrame_ = false;
        Release(*input, releaseAt_);
    }
    const bool down = input->pointerDownThisFrame();
    const bool up = input->pointerUpThisFrame();
    if (up && (!down || input->pointerHeld())) Release(*input, input->pointerPosition());
    if (down) {
        Press(*input, input->pointerPressPosition());
        if (up && !input->pointerHeld()) {
            releaseNextFrame_ = true;
            releaseAt_ = input->pointerPosition();
        }
    }
}

void UiPointer::Press(InputSystem& input, Vec2 at) {
    const UiLayout::Hit hit = UiLayout::HitTest(engine_, at, input.screenSize());
    pressing_ = true;
    pressed_ = hit.button;
    input.SetPressTakenByUi(hit.target != nullptr);
}

void UiPointer::Release(InputSystem& input, Vec2 at) {
    if (!pressing_) return;
    pressing_ = false;
    Button* pressed = pressed_.get();
    pressed_ = nullptr;
    if (!pressed) return;
    if (UiLayout::HitTest(engine_, at, input.screenSize()).button == pressed) pressed->Press();
}

}  // namespace phx
