// The `phalanx` executable: the game and its tools.

#include "app/command_line.h"
#include "app/commands.h"
#include "platform/core/log.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Phalanx: steer a running crowd of soldiers through gates, traps and enemy squads."};
    app.set_version_flag("--version", std::string("phalanx ") + PHALANX_VERSION);
    app.require_subcommand(0, 1);
    // Every --help shows each option's default value; the commands made below inherit this.
    app.option_defaults()->always_capture_default();

    AddDemoCommand(app);
    AddPlayCommand(app);
    AddSaveCommands(app);
    AddShotCommand(app);
    AddSoakCommand(app);
    AddCheckCommand(app);
    AddBotCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli::ExitForParseError(app, e);
    }
    if (app.get_subcommands().empty()) {
        std::cout << app.help();
    }
    return 0;
}
