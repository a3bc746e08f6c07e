/*
 * Describes the game to the engine's runner and starts it with the one application object. Run
 * passes its arguments on unchanged, together with freshly built options. Those options also tie
 * each command-line switch to a function that does its work and returns an int.
 */
#include "game/app/desktop/run_options.h"

#include <cstdio>

#include "engine/ai/stdio_bridge.h"
#include "engine/app/run_game.h"
#include "engine/foundation/product_info.h"
#include "engine/update/install.h"
#include "game/app/desktop/app.h"

namespace qz {
namespace {

// This text is kept by hand, so a switch added to or dropped from the handlers in GameRunOptions
// has to be changed here too.
constexpr const char* kUsage =
    "usage: orbalune                   start the game\n"
    "       orbalune --mcp             connect an AI client's standard input and output to the\n"
    "                                  running game (its AI access must be on)\n"
    "       orbalune --install-update NEW\n"
    "                                  swap in a downloaded new program (the game does this itself)\n"
    "       orbalune --help | --version\n";

// The unnamed parameter is there to match the handlers' signature; the arguments are not used.
int PrintUsage(const std::vector<std::filesystem::path>&) {
    std::fputs(kUsage, stdout);
    return 0;
}

int PrintVersion(const std::vector<std::filesystem::path>&) {
    // Title and version come from the current identity record, so the game must be registered
    // before this runs.
    const vesk::ProductInfo& product = vesk::ProductInfo::Current();
    std::printf("%s %s\n", product.title, product.version);
    return 0;
}

}  // namespace

vesk::app::RunOptions GameRunOptions() {
    vesk::app::RunOptions options;
    options.title = "Orbalune";
    // The opening size and the smallest size have the same shape: 1440 / 900 and 960 / 600 are
    // both 1.6.
    options.width = 1440;
    options.height = 900;
    options.minWidth = 960;
    options.minHeight = 600;
    options.windowClass = "RudareraWindow";
    options.iconId = 101;
    options.documentExtension = ".json";
    options.crashReport = true;
    options.showWindow = true;
    options.handlers = {
        {"--mcp", [](const std::vector<std::filesystem::path>&) { return vesk::mcp::RunStdioBridge(); }},
        {"--install-update",
         [](const std::vector<std::filesystem::path>& rest) {
             // The updater gets the whole list as strings, even an empty one, and its result is
             // returned as it is.
             return vesk::updater::RunInstallUpdate(std::vector<std::string>(rest.begin(), rest.end()));
         }},
        {"--help", PrintUsage},
        {"--version", PrintVersion},
    };
    return options;
}

int Run(const std::vector<std::filesystem::path>& arguments) {
    return vesk::app::RunGame(arguments, GameRunOptions(), TheApp());
}

}  // namespace qz
