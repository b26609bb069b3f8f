// `phalanx demo`: placeholder until the demo scene lands.
#include "app/commands.h"

#include <CLI/CLI.hpp>

void AddDemoCommand(CLI::App&) {}
