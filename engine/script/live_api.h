#pragma once
// The checks of a script, completion and hover help against what the program has now:
// the one registry, the process-wide script-API list, the script global's name, the
// product's display title and the running machine's global tables.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/api_scan.h"
#include "engine/script/api_view.h"
#include "engine/script/problems.h"

namespace vesk::script {

class ScriptEngine;

// The view of the live script API; the engine may be null (no global tables then).
ApiView LiveApiView(const cmd::Registry& registry, const ScriptEngine* engine);

// The engine is handed along and not consulted.
ApiUse ScanApiUse(std::string_view text, const cmd::Registry& registry, const ScriptEngine& engine);

std::vector<Diagnostic> Lint(std::string_view text, const cmd::Registry& registry, const ScriptEngine& engine);

// The checks as one types, from one parse of the text: its problems and the API it uses.
struct ScriptCheck {
    std::vector<Diagnostic> problems;
    ApiUse apiUse;
};
ScriptCheck CheckText(std::string_view text, const cmd::Registry& registry, const ScriptEngine& engine);

// ApiFunctionNames of the process-wide list under the script global.
std::set<std::string> ApiFunctionNames();

std::vector<std::string> Complete(std::string_view prefix, std::string_view text, std::size_t cursor,
                                  const cmd::Registry& registry, const ScriptEngine& engine);

std::string HoverHelp(std::string_view line, std::size_t position, const cmd::Registry& registry);

// The tag under the product's display title.
std::string ApiSourceTag(std::uint8_t source);

}  // namespace vesk::script
