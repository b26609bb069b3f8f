// `phalanx play`: plays the game. Headless (--headless, or no display) it plays a level without a
// window and prints the result; the bot's input comes from an input file. A headless run keeps to a
// temporary data folder of its own unless --data-dir names one.

#include "app/HeadlessRun.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "game/flow/LoadingCanvasController.h"
#include "platform/log.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace {

// Far beyond any level a catalogue will hold, and beyond any run a person or a bot waits for.
constexpr int kMaxLevel = 100000;
constexpr double kMaxRunSeconds = 3600.0;

struct PlayOptions {
    bool headless = false;
    int level = 0;
    std::uint32_t seed = 1;
    std::string dataDir;
    std::string inputFile;
    double maxSeconds = 300.0;
    bool json = false;
    bool dev = false;
    bool noAutoStart = false;
};

}  // namespace

void AddPlayCommand(CLI::App& app) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* play = app.add_subcommand("play", "Play the game (headless: one level, printing the result)");
    play->add_flag("--headless", options->headless, "Play without a window");
    play->add_option("--level", options->level, "Level number to play, 1 for the first (default: the saved level)")
        ->check(cli::WholeNumber(1, kMaxLevel));
    play->add_option("--seed", options->seed, "Seed of the shared random generator")
        ->check(cli::WholeNumber(0, 4294967295LL));
    play->add_option("--data-dir", options->dataDir,
                     "Folder of the save file and the analytics log (headless default: a temporary folder)")
        ->check(cli::FolderPath());
    play->add_option("--input", options->inputFile,
                     "Scripted input: lines '<seconds> tap [<button name>]|press <x> <y>|release <x> <y>|"
                     "stick <x> <y>|key <name>'")
        ->check(cli::InputFilePath());
    play->add_option("--max-seconds", options->maxSeconds,
                     "Game seconds before the run gives up (headless, at most 3600)")
        ->check(cli::Number(0.0, kMaxRunSeconds));
    play->add_flag("--json", options->json, "Print the result as one JSON object on the last line");
    play->add_flag("--dev", options->dev, "Development aids (R reloads the level)");
    play->add_flag("--no-auto-start", options->noAutoStart,
                   "Headless: start only when the input taps 'Tap To Play' and the tutorial away, and play on "
                   "through result panels while the input lasts");
    play->callback([options] {
        RestartScene::devMode = options->dev;
        HeadlessRunOptions run;
        if (options->level > 0) run.level = options->level;
        run.seed = options->seed;
        run.maxSeconds = options->maxSeconds;
        run.dataDir = options->dataDir;
        run.autoStart = !options->noAutoStart;
        if (!options->inputFile.empty()) {
            try {
                run.input = phx::LoadInputScript(options->inputFile);
            } catch (const std::exception& e) {
                std::cerr << "phalanx play: " << e.what() << "\n";
                throw CLI::RuntimeError(2);
            }
        }
        if (!options->headless) phx::log::Info("No window yet: playing headless");
        phx::log::SetConsoleLevel(phx::log::Level::Warning);
        HeadlessRunResult result;
        try {
            result = RunLevelHeadless(run);
        } catch (const CLI::Error&) {
            throw;
        } catch (const std::exception& e) {
            std::cerr << "phalanx play: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        cli::WriteResult("play", options->json ? result.ToJson() : result.ToSentence());
    });
}
