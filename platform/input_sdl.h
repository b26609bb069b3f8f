#pragma once
// The windowed feed of InputSystem: SDL's mouse, touch and key events become pointer presses,
// drags and key presses. Only the window's event pump includes this; game code reads platform/input.h.

#include "platform/input.h"

#include <SDL.h>

namespace phx {

// Translates one event; returns whether it was an input event. Touch coordinates are normalised by
// SDL and are scaled to the screen size the input system knows.
bool FeedSdlEvent(InputSystem& input, const SDL_Event& event);

}  // namespace phx
