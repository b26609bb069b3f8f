#pragma once
// The subcommands of the `phalanx` executable. Each lives in its own file and adds itself to the
// command line; main() wires them in order.

namespace CLI {
class App;
}

void AddDemoCommand(CLI::App& app);
void AddSaveCommands(CLI::App& app);
void AddPlayCommand(CLI::App& app);
void AddShotCommand(CLI::App& app);
void AddSoakCommand(CLI::App& app);
void AddCheckCommand(CLI::App& app);
void AddBotCommand(CLI::App& app);
