#pragma once
// The windowed feed of InputSystem: SDL's mouse, touch and key events become pointer presses,
// drags and key presses. Only the window's event pump includes this; game code reads platform/input.h.

#include "platform/input/input.h"

#include <SDL.h>

namespace phx {

// What the window's pump keeps between events: the mouse's scale from window pixels to the input's
// space, and the finger that is the pointer (the first one down, until it lifts; other fingers are
// ignored, so a second finger neither presses again nor releases the first).
struct SdlPointerState {
    float mouseScale = 1.0f;
    bool fingerDown = false;
    SDL_FingerID finger = 0;
};

// Translates one event; returns whether it was an input event. Touch coordinates are normalised by
// SDL and are scaled to the screen size the input system knows. Without a state, mouse positions are
// taken as they are and every finger counts.
bool FeedSdlEvent(InputSystem& input, const SDL_Event& event, SdlPointerState* state = nullptr);

}  // namespace phx
