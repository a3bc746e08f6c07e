#pragma once
// The folders the scripting tools use and the desktop's way to rescan the plugins.
#include <filesystem>
#include <string>

#include "engine/foundation/settings.h"

namespace vesk::script {
class Plugins;
}

namespace vesk::app {

// "Scripts" in the user folder, made with any missing parents when missing.
std::filesystem::path ScriptsFolder();
// "Plugins" in the user folder, made with any missing parents when missing.
std::filesystem::path PluginsFolder();
// The series' shared Scripts folder (made when missing) when it is a folder of its own; empty
// when it is this game's own Scripts folder, as for a game of no series, which keeps its
// shared folders inside its own: then there is nowhere else to share a script to.
std::filesystem::path SeparateSharedScriptsFolder();

// Scans this game's plugin folder and the series' shared one, leaving out the plugins the
// player switched off in the settings.
void ReloadPlugins(script::Plugins& plugins, const Settings& settings);

// "every game" and "any game", or with the series' word between ("every Lune game").
std::string EveryGameText(const std::string& seriesWord);
std::string AnyGameText(const std::string& seriesWord);

}  // namespace vesk::app
