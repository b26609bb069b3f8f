// `phalanx play`: plays the game. In a window (the default when a display is there) from the start-up
// scene until the window is closed, in the player's data folder; headless (--headless, or no display)
// it plays a level without a window and prints the result; the bot's input comes from an input file,
// and a recording made with --record replays frame for frame. A headless run keeps to a temporary
// data folder of its own unless --data-dir names one.

#include "app/HeadlessRun.h"
#include "app/WindowedPlay.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "game/flow/RestartScene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/window.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <memory>

namespace {

// Far beyond any level a catalogue will hold, and beyond any run a person or a bot waits for.
constexpr int kMaxLevel = 100000;
// Upper bound of --max-seconds, in game seconds.
constexpr double kMaxRunSeconds = 3600.0;

struct PlayOptions {
    bool headless = false;
    // 0 means no level was asked for; the option itself accepts 1 and up, so the two cannot be
    // confused.
    int level = 0;
    std::uint32_t seed = 1;
    std::string dataDir;
    std::string inputFile;
    double maxSeconds = 300.0;
    bool json = false;
    bool dev = false;
    bool noAutoStart = false;
    std::string recordFile;
    std::string eventsFile;
    std::string size = "540x960";
    double frameTime = 0.0;
    std::string start = kFileStartScene;
    bool watch = false;
    bool waitDataDir = false;
};

// Accepts exactly a number, an x or X, and a number. The fourth conversion is there to catch
// trailing text: "540x960" fills three fields and passes, "540x960p" fills four and "540" only
// one, so both fail. Each side must be 64 to 8192. The outputs may have been written even when the
// result is false, so use them only after true.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
    char x = 0, extra = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') && w >= 64 &&
        h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

// Binds the options, then does the work in the callback: refuse combinations that cannot work,
// build one set of run options, try the window, and fall back to a headless run when no window can
// be had.
void AddPlayCommand(CLI::App& app) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* play = app.add_subcommand("play", "Play the game (headless: one level, printing the result)");
    cli::AddContentOption(*play);
    play->add_flag("--headless", options->headless, "Play without a window");
    // The empty default text keeps the internal 0 out of the help, where it would read as a level
    // number.
    play->add_option("--level", options->level, "Level number to play, 1 for the first (default: the saved level)")
        ->default_str("")
        ->check(cli::WholeNumber(1, kMaxLevel));
    // The upper bound is the largest value the 32-bit seed can hold.
    play->add_option("--seed", options->seed, "Seed of the shared random generator")
        ->check(cli::WholeNumber(0, 4294967295LL));
    play->add_option("--data-dir", options->dataDir,
                     "Folder of the save file and the analytics log (headless default: a temporary folder)")
        ->check(cli::FolderPath());
    play->add_option("--input", options->inputFile,
                     "Scripted input: lines '<seconds> tap [<button name>]|press <x> <y>|move <x> <y>|"
                     "release <x> <y>|stick <x> <y>|key <name>', or a recording")
        ->check(cli::InputFilePath());
    play->add_option("--max-seconds", options->maxSeconds,
                     "Game seconds before the run gives up (headless, at most 3600)")
        ->check(cli::Number(0.0, kMaxRunSeconds));
    play->add_flag("--json", options->json, "Print the result as one JSON object on the last line");
    play->add_flag("--wait-data-dir", options->waitDataDir,
                   "Wait while another game uses the data folder, instead of exiting with status 1");
    play->add_flag("--no-auto-start", options->noAutoStart,
                   "Headless: start only when the input taps 'Tap To Play' and the tutorial away, and play on "
                   "through result panels while the input lasts");
    play->add_option("--start", options->start,
                     "The scene file to start in, a content path (\"start\" is the start-up scene that plays "
                     "the levels of content/assets/catalogue)");
    play->add_flag("--dev", options->dev, "Development aids (R reloads the level; the window shows an overlay)");
    play->add_flag("--watch", options->watch,
                   "Window: reload the level when one of its files under content/ changes; errors show on screen");
    play->add_option("--record", options->recordFile,
                     "Window: write what the player did, frame by frame, as an input file a headless run replays")
        ->check(cli::OutputFilePath());
    play->add_option("--events", options->eventsFile,
                     "Window: SDL events from a file ('<seconds> down|move|up <x> <y>', 'click <button>', "
                     "'key back|r|space', 'close')")
        ->check(cli::InputFilePath());
    play->add_option("--size", options->size, "Window size WIDTHxHEIGHT in pixels (resizable)");
    play->add_option(
            "--frame-time", options->frameTime,
            "Window: every frame advances this many game seconds, unpaced (tests and demos; default: real time, paced)")
        ->default_str("")
        ->check(cli::Number(0.0, 1.0));
    // The raw pointer to the subcommand is good here because the app owns it and is the one
    // running this callback.
    play->callback([options, play] {
        cli::RequireContent("play");
        // A headless run has no window to take events from or to record.
        for (const auto& [option, file] :
             {std::pair{"--record", &options->recordFile}, {"--events", &options->eventsFile}})
            if (options->headless && !file->empty()) {
                std::cerr << "phalanx: " << option << ": " << cli::Quoted(*file)
                          << " is for a window; a headless run takes neither --record nor --events\n";
                // Status 2 stands for a mistake in what was asked, such as a bad option or input
                // file; status 1 is for a run that failed.
                throw CLI::RuntimeError(2);
            }
        // Only a scene named by the user is checked here; the default start scene skips this test.
        if (play->count("--start") > 0) cli::RequireStartScene(options->start);
#ifdef __EMSCRIPTEN__
        // Tested ahead of the headless rule below, so that the web build gives its own reason
        // whether or not --headless is there too.
        if (options->watch) {
            std::cerr << "phalanx: --watch is not in the web build: it has no window here and sees no file change\n";
            throw CLI::RuntimeError(2);
        }
#endif
        if (options->headless && options->watch) {
            std::cerr << "phalanx: --watch reloads a level in a window; a headless run takes no --watch\n";
            throw CLI::RuntimeError(2);
        }
        // A static flag shared by both ways of playing, so it is set before either starts.
        RestartScene::devMode = options->dev;
        HeadlessRunOptions run;
        // Left unset when no level was given, which is how the run knows to take the saved one.
        if (options->level > 0) run.level = options->level;
        run.seed = options->seed;
        run.maxSeconds = options->maxSeconds;
        run.autoStart = !options->noAutoStart;
        run.dataDir = options->dataDir;
        run.waitForDataDir = options->waitDataDir;
        run.startScene = options->start;
        if (!options->inputFile.empty()) {
            try {
                // A script that cannot be loaded ends the command before any play begins, with
                // status 2, as the fault lies in what the user passed.
                run.input = phx::LoadInputScript(options->inputFile);
            } catch (const std::exception& e) {
                std::cerr << "phalanx play: " << e.what() << "\n";
                throw CLI::RuntimeError(2);
            }
        }
        // Has to come after the input is loaded and before the options are copied for the window,
        // so that the windowed and the headless run start from the same state.
        run.TakeRecordedFrames();
        int w = 0, h = 0;
        // Checked headless too: a bad value is never silently passed over.
        if (!ParseWindowSize(options->size, w, h)) {
            std::cerr << "phalanx play: --size " << cli::Quoted(options->size)
                      << " is not WIDTHxHEIGHT with each side 64 to 8192 pixels\n";
            throw CLI::RuntimeError(2);
        }
        if (!options->headless) {
            // Three outcomes from here: the window plays and the command returns, the window
            // cannot be used and control falls through to the headless run, or an exception ends
            // the command with no fallback.
            if (phx::Window::DisplayAvailable()) {
                WindowedPlayOptions windowed;
                // A copy, so that run is still whole for the headless fallback if the window
                // cannot be used.
                windowed.run = run;
                windowed.width = w;
                windowed.height = h;
                windowed.dev = options->dev;
                windowed.recordFile = options->recordFile;
                windowed.eventsFile = options->eventsFile;
                // 0 is the default and means real time with paced frames; a value such as 0.02
                // makes each frame advance the game by that much.
                windowed.frameTime = static_cast<float>(options->frameTime);
                windowed.json = options->json;
                windowed.watch = options->watch;
                std::string error;
                try {
                    // True means the game was played in the window and nothing is left to do.
                    // False leaves the reason in error, which is printed below before playing
                    // headless.
                    if (PlayInWindow(windowed, error)) return;
                } catch (const std::invalid_argument& e) {
                    // This handler must stand before the general one: invalid_argument is a
                    // std::exception too, and would otherwise end with status 1 instead of 2.
                    std::cerr << "phalanx play: " << e.what() << "\n";
                    throw CLI::RuntimeError(2);
                } catch (const std::exception& e) {
                    std::cerr << "phalanx play: " << e.what() << "\n";
                    throw CLI::RuntimeError(1);
                }
                std::cerr << "phalanx play: " << error << "; playing headless\n";
            } else {
                std::cerr << "phalanx play: no display for a window; playing headless\n";
            }
            // Reached only when a window was wanted but not to be had, since --headless with
            // either option was refused above. Here the options are dropped with a warning and the
            // run goes on.
            if (!options->recordFile.empty() || !options->eventsFile.empty())
                std::cerr << "phalanx play: --record and --events need the window; headless they are left out\n";
        }
        // By now the run is certain to be headless; a game played in the window has already
        // returned.
        phx::log::SetConsoleLevel(phx::log::Level::Warning);
        HeadlessRunResult result;
        try {
            result = RunLevelHeadless(run);
        } catch (const CLI::Error&) {
            // CLI errors derive from std::exception as well. Passing them on keeps their own exit
            // status, which the next handler would replace with 1.
            throw;
        } catch (const std::exception& e) {
            std::cerr << "phalanx play: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        // The result is printed before the save is looked at, so a run whose progress could not be
        // stored still reports how it went, and then exits with status 1.
        cli::WriteResult("play", options->json ? result.ToJson() : result.ToSentence());
        if (!result.saved) {
            std::cerr << "phalanx play: the run's progress could not be saved in its data folder\n";
            throw CLI::RuntimeError(1);
        }
    });
}
