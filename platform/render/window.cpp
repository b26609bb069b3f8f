// The SDL window and its OpenGL context.
//
// Input space: the window's width maps to `referenceWidth` input units and the height in the same
// proportion, so a 540 x 960 window gives the reference 1080 x 1920 and presses land where they
// would on the phone. Pacing keeps a deadline that advances by one frame length per frame; sleeping
// to it (rather than sleeping a frame length) keeps the rate steady when frames vary.

#include "platform/render/window.h"

#include "platform/render/display.h"
#include "platform/core/frame_pacer.h"
#include "platform/input/input_sdl.h"
#include "platform/render/render.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace phx {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    WindowOptions options;
    SdlPointerState pointer;
    int swapInterval = -100;  // what the driver was last asked for
    FramePacer pacer;
    std::chrono::steady_clock::time_point last{};
    bool started = false;

    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // The video system stays up: quitting it unloads the GL driver, and the driver's own
        // allocations would then show as leaks of an unknown module under the leak checker.
    }
};

bool Window::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    // Without a display, SDL's offscreen driver (EGL) still makes a context for hidden windows;
    // asking for it spares the Wayland probe, which complains on stderr when XDG_RUNTIME_DIR is unset.
    if (!DisplayAvailable() && options.hidden) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for a window: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    Impl& impl = *w->impl_;
    impl.options = options;
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0; the page behind the canvas never shows through.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws depth into its own target
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, options.width), std::max(1, options.height), flags);
    if (!impl.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl.context = SDL_GL_CreateContext(impl.window);
    if (!impl.context) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl.window, impl.context);
    // A touch also makes mouse events; the pump ignores those, and mouse events make no touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    return w;
}

Window::~Window() = default;

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return std::max(1, w);
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return std::max(1, h);
}

float Window::inputScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return impl_->options.referenceWidth / static_cast<float>(std::max(1, w));
}

bool Window::PumpEvents(InputSystem* input) {
    bool open = true;
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    const float k = inputScale();
    impl_->pointer.mouseScale = k;
    if (input)
        input->SetScreenSize(Vec2(static_cast<float>(std::max(1, w)) * k, static_cast<float>(std::max(1, h)) * k));
    Screen::SetSize(drawableWidth(), drawableHeight());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) open = false;
        if (input) FeedSdlEvent(*input, e, &impl_->pointer);
    }
    return open;
}

void Window::PushEvent(const void* sdlEvent) {
    SDL_Event copy = *static_cast<const SDL_Event*>(sdlEvent);
    SDL_PushEvent(&copy);
}

void Window::Present() {
    const int wanted = Display::VSyncCount() > 0 ? 1 : 0;
    if (wanted != impl_->swapInterval) {
        SDL_GL_SetSwapInterval(wanted);
        impl_->swapInterval = wanted;
    }
    SDL_GL_SwapWindow(impl_->window);
}

double Window::Pace() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
#ifndef __EMSCRIPTEN__
    // In a browser its frame loop paces (a sleep there would stall the page).
    const int fps = Display::VSyncCount() > 0 ? 0 : Display::TargetFrameRate();
    const auto until = impl_->pacer.Next(now, fps);
    if (until > now) std::this_thread::sleep_until(until);
#endif
    const auto after = steady_clock::now();
    if (!impl_->started) {
        impl_->started = true;
        impl_->last = after;
        return 0.0;
    }
    const double dt = duration<double>(after - impl_->last).count();
    impl_->last = after;
    return dt;
}

}  // namespace phx
