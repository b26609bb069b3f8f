// `phalanx shot --level N --at T [--input FILE] [--size WxH] -o FILE.png`: plays the game logic with
// fixed frames, as a headless run does, to T game seconds after the level's start, then draws that
// one frame offscreen and writes it to a PNG. It needs a display for its OpenGL context (xvfb-run
// gives one on a machine without a screen); the game itself never opens a visible window here.

#include "app/HeadlessRun.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/Team.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/window.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

struct ShotOptions {
    int level = 1;
    double at = 3.0;
    std::string inputFile;
    std::string size = "1080x1920";
    std::string output;
    std::uint32_t seed = 1;
    bool dev = false;
    // Turns automatic starting off, so --at is measured without the menus being tapped away.
    bool menu = false;
    std::string start = kFileStartScene;
};

// Takes a number, an x or X, and a number, with nothing after them: the fourth conversion makes
// "1080x1920px" fill four fields and fail. Unlike the window size of play, a side may be as small
// as 16, since this is the size of a picture.
bool ParseSize(const std::string& text, int& w, int& h) {
    char x = 0, extra = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') && w >= 16 &&
        h >= 16 && w <= 8192 && h <= 8192;
}

// The level is played by the headless runner, and the picture is taken from inside it by the
// onFrame hook. Size, input file and window are dealt with first, so that a mistake there shows
// before any time is spent playing.
void Shoot(const ShotOptions& options) {
    int width = 0, height = 0;
    if (!ParseSize(options.size, width, height)) {
        std::cerr << "phalanx shot: --size " << cli::Quoted(options.size)
                  << " is not WIDTHxHEIGHT with each side 16 to 8192 pixels\n";
        throw CLI::RuntimeError(2);
    }
    HeadlessRunOptions run;
    run.level = options.level;
    run.seed = options.seed;
    // One second past the wanted moment, so the run does not give up before the hook sees that
    // frame: --at 3 gives a limit of 4.
    run.maxSeconds = options.at + 1.0;
    run.autoStart = !options.menu;
    run.startScene = options.start;
    if (!options.inputFile.empty()) {
        try {
            run.input = phx::LoadInputScript(options.inputFile);
            // Works on the input just loaded, so the order of these two lines matters. A failure
            // in either is reported as a bad input file, with status 2.
            run.TakeRecordedFrames();
        } catch (const std::exception& e) {
            std::cerr << "phalanx shot: " << e.what() << "\n";
            throw CLI::RuntimeError(2);
        }
    }
    std::string error;
    phx::WindowOptions wo;
    wo.hidden = true;
    // The window is there for its OpenGL context alone, so its size does not matter; the picture's
    // size is set on the renderer in the hook.
    wo.width = 64;
    wo.height = 64;
    // Held to the end of the function, because the hook draws while the level runs and needs the
    // context to be alive then.
    std::unique_ptr<phx::Window> window = phx::Window::Open(wo, error);
    if (!window) {
        std::cerr << "phalanx shot: " << error << " (without a screen, run it under xvfb-run)\n";
        throw CLI::RuntimeError(1);
    }
    // Set by the hook alone. If it is still false after the run, either error holds a reason or
    // the moment was not reached.
    bool written = false;
    // Called during the run with the seconds played so far; false lets the run go on and true ends
    // it. It captures locals by reference, which holds because the run finishes inside this
    // function.
    run.onFrame = [&](phx::Engine& engine, double seconds) {
        // The small allowance absorbs rounding in the summed frame times: 2.9999999995 counts as
        // 3. Without it the picture could come one frame late.
        if (seconds + 1e-9 < options.at) return false;
        phx::Renderer* renderer = phx::Renderer::Of(engine);
        if (!renderer || !renderer->InitGraphics(error)) return true;
        // Must precede drawing, so that the frame is rendered at the size asked for and not at
        // that of the hidden window.
        renderer->SetOffscreenOutput(width, height);
        renderer->DrawFrame();
        if (options.dev) {
            // The overlay shows the frame just drawn, so the frame is drawn again under it.
            const phx::RenderStats s = renderer->stats();
            // Both stay 0 in a scene that has no CharactersContainer.
            int blue = 0, red = 0;
            if (const auto* registry = engine.FindFirst<CharactersContainer>()) {
                blue = registry->TeamCharacterLeft(Team::Blue);
                red = registry->TeamCharacterLeft(Team::Red);
            }
            char a[64], b[64], c[64];
            std::snprintf(a, sizeof a, "t %.2f s  render %.2f ms", seconds, s.frameMs);
            std::snprintf(b, sizeof b, "blue %d  red %d", blue, red);
            std::snprintf(c, sizeof c, "draw calls %d", s.drawCalls);
            renderer->SetOverlayLines({a, b, c});
            renderer->DrawFrame();
        }
        written = renderer->SavePng(options.output, error);
        return true;
    };
    phx::log::SetConsoleLevel(phx::log::Level::Warning);
    HeadlessRunResult result;
    try {
        result = RunLevelHeadless(run);
    } catch (const std::exception& e) {
        std::cerr << "phalanx shot: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
    // The run can end normally without a picture, for example when the level is over before the
    // moment asked for, so a normal return is not enough to report success.
    if (!written) {
        std::cerr << "phalanx shot: " << (error.empty() ? "the level never reached the moment asked for" : error)
                  << "\n";
        throw CLI::RuntimeError(1);
    }
    // The level comes from the result of the run, not from the option, and the time is printed
    // with six decimals, as 3.000000.
    cli::WriteResult("shot",
                     "Wrote " + options.output + " (" + std::to_string(width) + " x " + std::to_string(height) +
                         ") at " + std::to_string(options.at) + " s of level " + std::to_string(result.level));
}

}  // namespace

void AddShotCommand(CLI::App& app) {
    auto options = std::make_shared<ShotOptions>();
    CLI::App* shot = app.add_subcommand("shot", "Play to a moment of a level and write that frame to a PNG");
    cli::AddContentOption(*shot);
    shot->add_option("--level", options->level, "Level number, 1 for the first")->check(cli::WholeNumber(1, 100000));
    shot->add_option("--at", options->at, "Game seconds after the level's start")->check(cli::NumberFrom(0.0, 3600.0));
    shot->add_option("--input", options->inputFile, "Scripted input, as for play")->check(cli::InputFilePath());
    shot->add_option("--size", options->size, "Picture size WIDTHxHEIGHT");
    shot->add_option("--seed", options->seed, "Seed of the shared random generator")
        ->check(cli::WholeNumber(0, 4294967295LL));
    // There is no default name, so parsing fails without -o and Shoot can count on having a path.
    shot->add_option("-o,--output", options->output, "The PNG file to write")->required()->check(cli::OutputFilePath());
    shot->add_flag("--dev", options->dev, "Draw the development overlay");
    shot->add_flag("--menu", options->menu, "Nobody taps the menus: --at counts from the level's load");
    shot->add_option("--start", options->start, "The scene to start in, as for play");
    shot->callback([options, shot] {
        cli::RequireContent("shot");
        // As in play, the default scene is not checked here, only one the user named.
        if (shot->count("--start") > 0) cli::RequireStartScene(options->start);
        Shoot(*options);
    });
}
