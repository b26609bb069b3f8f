// The game in a browser page (phalanx_web.js, loaded by web/index.html): the window's game as a
// start, a step per browser frame and no finish (the page closing ends it). The browser paces the
// frames (requestAnimationFrame); a hidden page stops them, and the frame after it counts as one
// frame, not as the time the page was away. The page has read the saves from IndexedDB into the data
// folder before main() runs, and writes them back after every durable save (Storage's sync hook).

#include "app/HeadlessRun.h"
#include "game/content/GameContent.h"
#include "game/flow/GameAction.h"
#include "game/flow/GameController.h"
#include "game/progress/Currency.h"
#include "game/progress/UserPreferences.h"
#include "game/ui/BackManager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/window.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// navigator.vibrate where the browser has it (phones' Chrome and Firefox); elsewhere nothing.
class BrowserVibration : public phx::VibrationOutput {
public:
    void Pulse(float seconds, float strength) override {
        const int ms = static_cast<int>(std::clamp(seconds, 0.0f, 1.0f) * 1000.0f * std::clamp(strength, 0.1f, 1.0f));
        if (ms <= 0) return;
        EM_ASM(
            {
                if (navigator.vibrate) navigator.vibrate($0);
            },
            ms);
    }
};

struct WebGame {
    std::unique_ptr<phx::Window> window;
    std::unique_ptr<phx::Engine> engine;
    double last = 0.0;  // ms, the previous frame's start; 0: the next frame is a first
    bool firstFrameTold = false;
    bool levelStarted = false;
};
WebGame* g_game = nullptr;

// The level's outcome on the console as the window prints it, so a page (and its tests) can read it.
struct Outcomes {
    void Won() { phx::log::Info("Level completed"); }
    void Lost() { phx::log::Info("Level failed"); }
} g_outcomes;

void Step() {
    WebGame& g = *g_game;
    const double now = emscripten_get_now();
    // A frame's game time is the real time since the last one, within a 240th and a tenth of a second.
    const float length =
        g.last > 0.0 ? static_cast<float>(std::clamp((now - g.last) / 1000.0, 1.0 / 240.0, 0.1)) : 1.0f / 60.0f;
    g.last = now;
    phx::InputSystem* input = g.engine->system<phx::InputSystem>();
    g.window->PumpEvents(input);  // a page cannot close its own tab: the run never ends from here
    phx::Renderer* renderer = phx::Renderer::Of(*g.engine);
    renderer->SetWindowOutput(g.window->drawableWidth(), g.window->drawableHeight());
    g.engine->RunFrame(length);
    g.window->Present();
    if (!g.levelStarted && g.engine->FindFirst<GameController>()) {
        g.levelStarted = true;
        EM_ASM({
            if (Module.phalanxLevelLoaded) Module.phalanxLevelLoaded();
        });
    }
    // The frame's own cost (the browser's compositing aside), for the page's frame figures.
    EM_ASM({ Module.phalanxStepMs = $0; }, emscripten_get_now() - now);
    if (!g.firstFrameTold) {
        g.firstFrameTold = true;
        EM_ASM({
            if (Module.phalanxFirstFrame) Module.phalanxFirstFrame();
        });
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) {
        emscripten_pause_main_loop();
    } else if (g_game) {
        g_game->last = 0.0;
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

}  // namespace

extern "C" {
// The browser's back (the page's history entry popped): the game's back key, as a phone's.
EMSCRIPTEN_KEEPALIVE void phalanx_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

// The player's coins, for the page's tests (the interface shows the same number).
EMSCRIPTEN_KEEPALIVE int phalanx_coins() { return Currency::Money(); }
}

int main(int argc, char** argv) {
    GameAction::OnLevelCompleted.Subscribe(&g_outcomes, &Outcomes::Won);
    GameAction::OnLevelFailed.Subscribe(&g_outcomes, &Outcomes::Lost);

    // The canvas fills the page: the window takes its CSS size, the drawing buffer that times the
    // device's pixel ratio (SDL_WINDOW_ALLOW_HIGHDPI), and the render configuration scales from there.
    double cssWidth = 360.0, cssHeight = 640.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    phx::WindowOptions wo;
    wo.width = std::max(1, static_cast<int>(cssWidth));
    wo.height = std::max(1, static_cast<int>(cssHeight));
    std::string error;
    auto game = std::make_unique<WebGame>();
    game->window = phx::Window::Open(wo, error);
    if (!game->window) {
        phx::log::Error("phalanx: " + error);
        EM_ASM(
            {
                if (Module.phalanxFailed) Module.phalanxFailed(UTF8ToString($0));
            },
            error.c_str());
        return 1;
    }

    GameContent::Install();
    HeadlessRunOptions defaults;  // the seed a window's game starts with
    phx::Random::Seed(defaults.seed);
    phx::EngineConfig config;
    config.headless = false;
    game->engine = std::make_unique<phx::Engine>(config);
    phx::Engine& engine = *game->engine;
    phx::Renderer* renderer = phx::Renderer::Of(engine);
    if (!renderer || !renderer->InitGraphics(error)) {
        phx::log::Error("phalanx: " + error);
        EM_ASM(
            {
                if (Module.phalanxFailed) Module.phalanxFailed(UTF8ToString($0));
            },
            error.c_str());
        return 1;
    }
    renderer->SetDrawEachFrame(true);
    if (phx::AudioSystem* audio = phx::AudioSystem::Of(engine)) {
        phx::OpenDeviceOutput(*audio);  // without one (no Web Audio) the game plays silently and says so
        audio->SetVibrationOutput(std::make_unique<BrowserVibration>());
    }
    UserPreferences::ResetForNextEngine();
    BackManager::ResetForNextEngine();
    engine.LoadSceneNow(kFileStartScene);

    g_game = game.release();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // fps 0: requestAnimationFrame's pace; no simulated infinite loop, so main returns and the
    // runtime stays for the frames.
    emscripten_set_main_loop(Step, 0, 0);
    return 0;
}
