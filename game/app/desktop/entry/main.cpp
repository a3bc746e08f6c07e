// The program entry: the command line's arguments after the program's own path, handed to
// the engine's run entry with this game's options and its one application object.
#include <filesystem>
#include <vector>

#include "game/app/desktop/run_options.h"
#include "game/app/desktop/game_registration.h"

int main(int argc, char** argv) {
    qz::RegisterDesktopGame();
    std::vector<std::filesystem::path> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return qz::Run(arguments);
}
