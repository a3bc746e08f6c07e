// The game's plugins: found in this game's Plugins folder and the series' shared one at
// start-up, with what each failed plugin says written to the script console.
#include "game/app/desktop/app.h"

namespace qz {

void App::StartPlugins() {
    using vesk::app::ScriptTools;
    // This game takes nothing from plugins' data files: any kind is accepted and only told.
    plugins.dataKinds.clear();
    plugins.dataHandler = [this](vesk::script::Plugin& plugin, std::string&) {
        if (plugin.dataFiles.empty()) return true;
        std::string names;
        for (const std::string& name : plugin.added) names += (names.empty() ? "" : ", ") + name;
        scriptTools.Print("Plugin " + plugin.name + " added " + std::to_string(plugin.added.size()) +
                              " thing(s): " + names,
                          ScriptTools::kOutput);
        return true;
    };
    scriptTools.ReloadPlugins();
    for (const vesk::script::Plugin& plugin : plugins.List()) {
        if (!plugin.error.empty()) scriptTools.Print("Plugin " + plugin.name + ": " + plugin.error, ScriptTools::kError);
    }
}

}  // namespace qz
