#pragma once
// How this game asks the engine to run it: the window's title and sizes, the document
// extension, the crash report and the two switches that run without a window.
#include <filesystem>
#include <vector>

#include "engine/app/run_options.h"

namespace qz {

// "--mcp" runs the bridge to a running game; "--install-update" takes the next argument
// (the new program, or "--remove-old") to the updater, and without one ends with 2.
vesk::app::RunOptions GameRunOptions();

// Runs the game (or a switch) with the arguments after the program's own path.
int Run(const std::vector<std::filesystem::path>& arguments);

}  // namespace qz
