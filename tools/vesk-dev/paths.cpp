// vesk-dev paths: where this game keeps the player's files and reads its data from.
#include <cstdio>
#include <filesystem>

#include "engine/foundation/user_documents.h"
#include "engine/foundation/user_folders.h"
#include "game/app/product_info.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// Prints a table of the game's folders, one row each, with the name padded to 16 columns. Run
// takes no arguments and registers the game before it asks for the first folder. Nothing here
// checks that a folder exists, and an empty path shows as a name with nothing after it. Handing
// c_str() to %s relies on paths made of plain char, as on POSIX systems.
void Show(const char* name, const std::filesystem::path& path) { std::printf("%-16s %s\n", name, path.c_str()); }

int Run(const Args& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: vesk-dev paths\n");
        return 2;
    }
    qz::RegisterGame();
    std::printf("%-16s %s\n", "portable", IsPortable() ? "yes" : "no");
    Show("executable", ExeFolder());
    Show("user", UserFolder());
    Show("autosave", AutosaveFolder());
    Show("layouts", UserDataFolder(UserDataKind::Layouts));
    Show("blueprints", UserDataFolder(UserDataKind::Blueprints));
    Show("replays", UserDataFolder(UserDataKind::Replays));
    Show("levels", UserDataFolder(UserDataKind::Levels));
    Show("shared", SharedFolder());
    Show("shared scripts", SharedScriptsFolder());
    Show("shared plugins", SharedPluginsFolder());
    Show("data", DataFolder());
    Show("game data", GameDataFolder());
    Show("friends", FriendsFolder());
    Show("content root", FindContentRoot());
    return 0;
}

const Register reg({"paths", "vesk-dev paths                        print the user folders and the content root", &Run});

}  // namespace
}  // namespace vesk::dev
