#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context, its events fed to the input
// system, and frame pacing.
//
// Guarantees:
// - Open makes the window and its context current, or fails with a message (no display, no GL 3.3);
//   nothing is left open on failure. A hidden window is a context for offscreen drawing.
// - PumpEvents feeds mouse, touch and key events to the input system with positions scaled from
//   window pixels to the input's reference space (the reference width across the window, the height
//   in proportion), and keeps the input's screen size and Screen's pixel size current on resizes.
//   It returns false once the window has been asked to close.
// - Pace sleeps to a steady deadline of 1 / TargetFrameRate() after the previous one (FramePacer; vertical sync
//   when Display::VSyncCount() > 0 paces instead); a frame that ran late starts a new deadline rather
//   than hurrying the next ones.
// Assumes: the main thread; one window at a time. Game code never includes this (drivers do).

#include "platform/input/input.h"

#include <chrono>
#include <memory>
#include <string>

namespace phx {

struct WindowOptions {
    std::string title = "Phalanx";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool hidden = false;
    float referenceWidth = 1080.0f;  // the input's space across the window
};

class Window {
public:
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    // Whether a display can be reached at all (without opening a window).
    static bool DisplayAvailable();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool PumpEvents(InputSystem* input);
    // Shows the frame drawn into the back buffer.
    void Present();
    // Waits for the frame's deadline (see the guarantees); returns the real seconds since the last call.
    double Pace();

    int drawableWidth() const;
    int drawableHeight() const;
    // Input space per window pixel.
    float inputScale() const;
    // Feeds one event as if it came from the system (scripted windowed input).
    static void PushEvent(const void* sdlEvent);

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace phx
