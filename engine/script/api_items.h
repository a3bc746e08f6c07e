#pragma once
// The script API described as data: the one process-wide list of items (the engine's
// functions and events, the series' and the game's items, the plugin API and the type
// naming every event), the event names, the preludes that define Luau-written functions,
// and the name of the script global with the rewriting of texts written for the default.
#include <string>
#include <vector>

#include "engine/commands/api_records.h"

namespace vesk::script {

// The game's script-API hook: returns the game's items. Installed once by the game before
// anything asks for the list; null means the game adds nothing.
using GameApiProvider = const std::vector<api::Item>& (*)();
extern GameApiProvider gameApiProvider;

// The engine's own name for the script global.
inline constexpr const char* kDefaultScriptGlobal = "vx";

// The product identity's script global when it names one, else "vx". Read every time.
std::string ScriptGlobalName();

// The text with every free-standing "vx" (not part of a longer name, not after a dot)
// replaced by the script global's name; unchanged while the global is "vx".
std::string ForScriptGlobal(const std::string& text);

// Builds the list from the identity and the game hook as they are now.
std::vector<api::Item> BuildApiItems();

// The process-wide list, built by BuildApiItems on first use (also under concurrent first
// use) and registered into the command system's list; it never changes afterwards.
const std::vector<api::Item>& ApiItems();

// The names of the event items of the list, in list order, collected once.
const std::vector<std::string>& EventNames();

// The Luau source of a layer's prelude: the code of its function items, in list order,
// after a line that binds the local vx to the script global; empty when there is no code.
std::string PreludeSource(api::Layer layer, const std::vector<api::Item>& items);
std::string PreludeSource(api::Layer layer);

// The text naming the language and machine that run scripts in this build.
std::string LuauVersion();

}  // namespace vesk::script
