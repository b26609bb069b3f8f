// `phalanx save ...`: the save file's tools.
//
//   phalanx save show  [--data-dir D]   prints the decrypted record as indented JSON
//   phalanx save reset [--data-dir D]   writes the defaults (a damaged file is kept beside first)
//
// `show` only reads: with a damaged file it prints the file and the fault to stderr, exits with
// status 1 and leaves the file as it was.

#include "app/command_line.h"
#include "app/commands.h"
#include "game/progress/UserPreferences.h"
#include "platform/core/engine.h"
#include "platform/content/storage.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

namespace {

struct SaveOptions {
    std::string dataDir;
};

std::string SavePath() {
    UserPreferences probe;  // only for its file name; not in any scene
    return probe.SavePath();
}

void Show(const SaveOptions& options) {
    phx::Storage::SetDataDir(options.dataDir);
    const std::string path = SavePath();
    if (!phx::Storage::Exists(path)) {
        std::cerr << "No save file at " << path << "; a new game starts from this record:\n";
        cli::WriteResult("save show", PlayerData{}.ToJson().Dump(2));
        return;
    }
    try {
        cli::WriteResult("save show", UserPreferences::ReadSaveFile(path).ToJson().Dump(2));
    } catch (const CLI::Error&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << "phalanx save show: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
}

void Reset(const SaveOptions& options) {
    phx::Storage::SetDataDir(options.dataDir);
    try {
        phx::Engine engine;
        UserPreferences* prefs = UserPreferences::instance();  // loads, keeping a damaged file beside
        if (!prefs) throw std::runtime_error("the save data owner is not available");
        prefs->Clear();
        std::cout << "Save file " << prefs->SavePath() << " reset to the defaults\n";
    } catch (const CLI::Error&) {
        throw;
    } catch (const std::exception& e) {
        std::cerr << "phalanx save reset: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
}

}  // namespace

void AddSaveCommands(CLI::App& app) {
    CLI::App* save = app.add_subcommand("save", "Show or reset the save file");
    // Checked here rather than by CLI11, whose message would not name a mistyped action.
    save->require_subcommand(0, 1);
    save->callback([save] {
        if (save->get_subcommands().empty()) throw CLI::ValidationError("save", "give an action: show or reset");
    });
    auto options = std::make_shared<SaveOptions>();

    CLI::App* show = save->add_subcommand("show", "Print the saved record as indented JSON");

    cli::AddContentOption(*show);
    show->add_option("--data-dir", options->dataDir,
                     "Data folder (default: $XDG_DATA_HOME/phalanx or ~/.local/share/phalanx)")
        ->check(cli::FolderPath());
    show->callback([options] { Show(*options); });

    CLI::App* reset = save->add_subcommand("reset", "Write the default record to the save file");

    cli::AddContentOption(*reset);
    reset
        ->add_option("--data-dir", options->dataDir,
                     "Data folder (default: $XDG_DATA_HOME/phalanx or ~/.local/share/phalanx)")
        ->check(cli::FolderPath());
    reset->callback([options] { Reset(*options); });
}
