// `phalanx save ...`: the save file's tools (filled in with the save data).

#include "app/commands.h"

#include <CLI/CLI.hpp>

void AddSaveCommands(CLI::App&) {}
