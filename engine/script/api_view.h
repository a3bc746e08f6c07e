#pragma once
// What the checks of a script read of the script API at the moment they run: the
// command registry, the API list, the event names, the script global's name and the
// tables of the running machine. The engine fills one from its live state; tests fill
// one by hand.
#include <map>
#include <string>
#include <vector>

#include "engine/commands/api_records.h"
#include "engine/commands/registry.h"

namespace vesk::script {

// Each global table's sorted text keys, and under the empty name the sorted names of the
// global functions; empty while no machine runs.
using GlobalTableMap = std::map<std::string, std::vector<std::string>>;

struct ApiView {
    const cmd::Registry& registry;
    const std::vector<api::Item>& items;
    std::vector<std::string> events{};  // the event items' names, in list order
    std::string global = "vx";          // the script global's name
    GlobalTableMap tables{};
    std::string productTitle{};         // the game's display title, for help tags
};

// Whether the name reaches the script global: the global itself, or "jx" while the global
// is the engine's default "vx".
bool IsScriptGlobal(const std::string& name, const std::string& global);

}  // namespace vesk::script
