// SDL's events feeding the input system, as the window's event pump does.

#include "platform/input/input_sdl.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

using namespace phx;

namespace {
// SDL_Event is a union, so the position must go into the member that matches the type: motion for
// a move, button for a press or release. The zeroed event has a which of 0, so it does not pass
// for a touch echo.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
// Takes positions as fractions of the screen, as SDL reports fingers. The finger id stays 0 unless
// the caller sets it.
SDL_Event Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event KeyEvent(SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
}  // namespace

// The drag goes 50 to the right with a radius of 100, hence a direction of 0.5. Events only show
// in the input state after StepFrames, so each check follows a step.
TEST(InputSdl, AMouseDragDrivesTheJoystickAndAKeyCountsOnce) {
    Engine engine;
    InputSystem& in = *Input::system();
    auto& stick = engine.CreateObject("joystick").AddComponent<OnScreenJoystick>();
    stick.radius = 100;
    EXPECT_TRUE(FeedSdlEvent(in, Mouse(SDL_MOUSEBUTTONDOWN, 500, 1500)));
    EXPECT_TRUE(FeedSdlEvent(in, Mouse(SDL_MOUSEMOTION, 550, 1500)));
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_FLOAT_EQ(stick.Direction().x, 0.5f);
    FeedSdlEvent(in, Mouse(SDL_MOUSEBUTTONUP, 550, 1500));
    engine.StepFrames(1);
    EXPECT_EQ(stick.Direction(), Vec2(0.0f));

    EXPECT_TRUE(FeedSdlEvent(in, KeyEvent(SDLK_r)));
    EXPECT_FALSE(FeedSdlEvent(in, KeyEvent(SDLK_r, /*repeat=*/true)));  // a held key is one press
    // A key the input system has no use for is reported as not taken.
    EXPECT_FALSE(FeedSdlEvent(in, KeyEvent(SDLK_F13)));
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::R));
    FeedSdlEvent(in, KeyEvent(SDLK_AC_BACK));
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));
}

TEST(InputSdl, FingersAreScaledToTheScreenAndTheirMouseEchoIsIgnored) {
    Engine engine;
    InputSystem& in = *Input::system();
    in.SetScreenSize(Vec2(1000, 2000));
    auto& stick = engine.CreateObject("joystick").AddComponent<OnScreenJoystick>();
    stick.radius = 100;
    FeedSdlEvent(in, Finger(SDL_FINGERDOWN, 0.5f, 0.8f));
    // SDL also sends a mouse event for a touch, marked with SDL_TOUCH_MOUSEID. Were it taken, this
    // one would press again at (0, 0) and spoil the press position checked below.
    SDL_Event echo = Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    echo.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(FeedSdlEvent(in, echo));
    FeedSdlEvent(in, Finger(SDL_FINGERMOTION, 0.45f, 0.8f));
    engine.StepFrames(1);
    // 0.5 of 1000 and 0.8 of 2000 give (500, 1600). The press position stays there although the
    // finger moved on to x = 450, which is 50 left of it: -0.5 of the radius.
    EXPECT_EQ(in.pointerPressPosition(), Vec2(500, 1600));
    EXPECT_FLOAT_EQ(stick.Direction().x, -0.5f);
    FeedSdlEvent(in, Finger(SDL_FINGERUP, 0.45f, 0.8f));
    engine.StepFrames(1);
    EXPECT_FALSE(in.pointerHeld());
}

TEST(InputSdl, TheWindowsMouseIsScaledAndOnlyTheFirstFingerIsThePointer) {
    Engine engine;
    InputSystem& in = *Input::system();
    in.SetScreenSize(Vec2(1000, 2000));
    // The same state goes into every call of this test, because it carries the mouse scale and
    // remembers which finger is the pointer from one event to the next.
    SdlPointerState state;
    state.mouseScale = 2.0f;  // a window of half the reference size
    FeedSdlEvent(in, Mouse(SDL_MOUSEBUTTONDOWN, 250, 800), &state);
    engine.StepFrames(1);
    EXPECT_EQ(in.pointerPressPosition(), Vec2(500, 1600));
    FeedSdlEvent(in, Mouse(SDL_MOUSEBUTTONUP, 250, 800), &state);
    engine.StepFrames(1);

    SDL_Event first = Finger(SDL_FINGERDOWN, 0.5f, 0.8f);
    first.tfinger.fingerId = 7;
    SDL_Event second = Finger(SDL_FINGERDOWN, 0.1f, 0.9f);
    second.tfinger.fingerId = 8;
    EXPECT_TRUE(FeedSdlEvent(in, first, &state));
    // This step uses up the first finger's press, so a GetPointerDown after the second finger's
    // events could only come from that second finger.
    engine.StepFrames(1);
    EXPECT_FALSE(FeedSdlEvent(in, second, &state)) << "a second finger presses nothing";
    SDL_Event secondUp = Finger(SDL_FINGERUP, 0.1f, 0.9f);
    secondUp.tfinger.fingerId = 8;
    EXPECT_FALSE(FeedSdlEvent(in, secondUp, &state)) << "nor does it release the first";
    engine.StepFrames(1);
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPressPosition(), Vec2(500, 1600));
    SDL_Event firstUp = Finger(SDL_FINGERUP, 0.5f, 0.8f);
    firstUp.tfinger.fingerId = 7;
    EXPECT_TRUE(FeedSdlEvent(in, firstUp, &state));
    engine.StepFrames(1);
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_TRUE(FeedSdlEvent(in, second, &state)) << "once it lifts, another finger may press";
}
