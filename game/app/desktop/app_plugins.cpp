// The game's plugins: found in this game's Plugins folder and the series' shared one at
// start-up, with what each failed plugin says written where the player reads it.
#include <cstdio>

#include "engine/script/plugins/plugin_folders.h"
#include "game/app/desktop/app.h"

namespace qz {

void App::StartPlugins() {
    // This game takes nothing from plugins' data files: any kind is accepted and only told.
    plugins.dataKinds.clear();
    plugins.dataHandler = [](vesk::script::Plugin& plugin, std::string&) {
        if (plugin.dataFiles.empty()) return true;
        std::string names;
        for (const std::string& name : plugin.added) names += (names.empty() ? "" : ", ") + name;
        std::printf("Plugin %s added %zu thing(s): %s\n", plugin.name.c_str(), plugin.added.size(), names.c_str());
        return true;
    };
    vesk::app::ReloadPlugins(plugins, settings);
    for (const vesk::script::Plugin& plugin : plugins.List()) {
        if (!plugin.error.empty()) std::fprintf(stderr, "Plugin %s: %s\n", plugin.name.c_str(), plugin.error.c_str());
    }
}

}  // namespace qz
