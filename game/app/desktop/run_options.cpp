#include "game/app/desktop/run_options.h"

#include "engine/ai/stdio_bridge.h"
#include "engine/app/run_game.h"
#include "engine/update/install.h"
#include "game/app/desktop/app.h"

namespace qz {

vesk::app::RunOptions GameRunOptions() {
    vesk::app::RunOptions options;
    options.title = "Orbalune";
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
             if (rest.empty()) return 2;
             return vesk::updater::RunInstallUpdate(rest.front().string());
         }},
    };
    return options;
}

int Run(const std::vector<std::filesystem::path>& arguments) {
    return vesk::app::RunGame(arguments, GameRunOptions(), TheApp());
}

}  // namespace qz
