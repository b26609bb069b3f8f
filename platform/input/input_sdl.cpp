/*
 * Maps SDL events onto the feeding calls of InputSystem and reports whether the event was used.
 * Mouse and touch share one pointer, so synthetic mouse events from touches are refused and, when
 * a state is given, fingers other than the tracked one are too. Positions are converted to the
 * input's screen space before they are passed on, and a release first moves the pointer to where
 * it happened.
 */
#include "platform/input/input_sdl.h"

namespace phx {

namespace {

bool KeyFromSdl(SDL_Keycode code, KeyPress& out) {
    switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        out = {Key::Back, 0};
        return true;
    case SDLK_SPACE:
        out = {Key::Space, 0};
        return true;
    case SDLK_LEFT:
        out = {Key::Left, 0};
        return true;
    case SDLK_RIGHT:
        out = {Key::Right, 0};
        return true;
    case SDLK_UP:
        out = {Key::Up, 0};
        return true;
    case SDLK_DOWN:
        out = {Key::Down, 0};
        return true;
    case SDLK_r:
        out = {Key::R, 'r'};
        return true;
    default:
        break;
    }
    // The switch has already taken SDLK_r, so this range yields the other letters: SDLK_c is two
    // past SDLK_a and gives 'c'.
    if (code >= SDLK_a && code <= SDLK_z) {
        out = {Key::Letter, static_cast<char>('a' + (code - SDLK_a))};
        return true;
    }
    return false;
}

}  // namespace

bool FeedSdlEvent(InputSystem& input, const SDL_Event& event, SdlPointerState* state) {
    const Vec2 screen = input.screenSize();
    // With a scale of 2, a click at window position (100, 50) is fed as (200, 100).
    const float k = state ? state->mouseScale : 1.0f;
    auto mouse = [k](int x, int y) { return Vec2(static_cast<float>(x) * k, static_cast<float>(y) * k); };
    // Another finger than the one that is the pointer.
    auto otherFinger = [state](SDL_FingerID id) { return state && state->fingerDown && state->finger != id; };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A touch also arrives as a synthetic mouse event; the finger events below handle it.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
        input.PointerDown(mouse(event.button.x, event.button.y));
        return true;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
        input.PointerMove(mouse(event.motion.x, event.motion.y));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
        // Buttons click on release over what took the press: the release point counts.
        input.PointerMove(mouse(event.button.x, event.button.y));
        input.PointerUp();
        return true;
    case SDL_FINGERDOWN:
        // The test comes before the state is written; otherwise a second finger would replace the
        // tracked one and press again.
        if (otherFinger(event.tfinger.fingerId)) return false;
        if (state) {
            state->fingerDown = true;
            state->finger = event.tfinger.fingerId;
        }
        // Touch coordinates are fractions of the window: x = 0.5 on a screen 1080 wide gives 540.
        input.PointerDown(Vec2(event.tfinger.x * screen.x, event.tfinger.y * screen.y));
        return true;
    case SDL_FINGERMOTION:
        if (otherFinger(event.tfinger.fingerId)) return false;
        input.PointerMove(Vec2(event.tfinger.x * screen.x, event.tfinger.y * screen.y));
        return true;
    case SDL_FINGERUP:
        if (otherFinger(event.tfinger.fingerId)) return false;
        // Frees the slot, so the next finger to go down becomes the pointer.
        if (state) state->fingerDown = false;
        input.PointerMove(Vec2(event.tfinger.x * screen.x, event.tfinger.y * screen.y));
        input.PointerUp();
        return true;
    case SDL_KEYDOWN: {
        // A key kept down sends repeats; dropping them leaves one press per stroke.
        if (event.key.repeat) return false;
        KeyPress key;
        if (!KeyFromSdl(event.key.keysym.sym, key)) return false;
        input.KeyDown(key);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace phx
