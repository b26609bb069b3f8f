// `phalanx play`: plays the game. Headless (--headless, or no display) it plays a level without a
// window and prints the result; the bot's input comes from an input file.

#include "app/commands.h"
#include "app/HeadlessRun.h"
#include "game/flow/LoadingCanvasController.h"
#include "platform/log.h"
#include "platform/storage.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace {
struct PlayOptions {
    bool headless = false;
    int level = 0;
    std::uint32_t seed = 1;
    std::string dataDir;
    std::string inputFile;
    double maxSeconds = 300.0;
    bool json = false;
    bool dev = false;
};
}  // namespace

void AddPlayCommand(CLI::App& app) {
    auto options = std::make_shared<PlayOptions>();
    CLI::App* play = app.add_subcommand("play", "Play the game (headless: one level, printing the result)");
    play->add_flag("--headless", options->headless, "Play without a window");
    play->add_option("--level", options->level, "Level number to play, 1 for the first (default: the saved level)")
        ->check(CLI::PositiveNumber);
    play->add_option("--seed", options->seed, "Seed of the shared random generator");
    play->add_option("--data-dir", options->dataDir, "Folder of the save file and the analytics log");
    play->add_option("--input", options->inputFile, "Scripted input: lines '<seconds> tap|stick <x> <y>|key <name>'")
        ->check(CLI::ExistingFile);
    play->add_option("--max-seconds", options->maxSeconds, "Game seconds before the run gives up (headless)")
        ->check(CLI::PositiveNumber);
    play->add_flag("--json", options->json, "Print the result as one JSON object on the last line");
    play->add_flag("--dev", options->dev, "Development aids (R reloads the level)");
    play->callback([options] {
        phx::Storage::SetDataDir(options->dataDir);
        RestartScene::devMode = options->dev;
        HeadlessRunOptions run;
        if (options->level > 0) run.level = options->level;
        run.seed = options->seed;
        run.maxSeconds = options->maxSeconds;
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
        const HeadlessRunResult result = RunLevelHeadless(run);
        std::cout << (options->json ? result.ToJson() : result.ToSentence()) << std::endl;
    });
}
