#pragma once
// What the scripting reference writers read besides the command registry: the script API's
// items, the script machine's global tables, the Luau version text, the rewriting of texts
// for the game's script global and the scan of an example's API use. The game fills one
// of these from the running script engine; tests fill it by hand.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/api_records.h"

namespace vesk::script {

// The twelve guide texts a game gives the reference, in the order of their places (the
// introduction first, the note under an engine-only example last); an empty one leaves its
// place out.
using GuideTexts = std::array<std::string, 12>;

// An example script (file name, text) or an example plugin (folder name, its main.luau).
struct Example {
    std::string name;
    std::string text;
};

// What an example uses of the game's own API, as the reference needs it.
struct ExampleUse {
    // It parsed, decides no command at run time and names nothing of the game's, of a
    // plugin's or of no command at all.
    bool engineOnly = false;
    // What it uses of the game's own API, in the order of first use.
    std::vector<std::string> game;
};

struct ReferenceApi {
    // The script API's items in list order.
    std::vector<api::Item> items;
    // The machine's global tables by name with their sorted keys; under the empty name the
    // sorted names of the global functions.
    std::map<std::string, std::vector<std::string>> globalTables;
    // The text naming the Luau that runs the scripts.
    std::string luauVersion;
    // Rewrites a text written for the engine's default global "vx" for the game's global;
    // empty leaves texts as they are.
    std::function<std::string(const std::string&)> forScriptGlobal;
    // Scans an example's text; empty gives no uses line under any example.
    std::function<ExampleUse(const std::string&)> scanExample;
};

}  // namespace vesk::script
