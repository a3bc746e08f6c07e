#pragma once
// The problems of a script, found from its text without running it: syntax errors, and
// names of the script API (commands, settings, choices, events, members of the global
// tables) that do not exist, settings a command needs and did not get, globals read but
// never set and locals never used.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/api_view.h"
#include "engine/script/luau/parser.h"

namespace vesk::script {

struct Diagnostic {
    std::int32_t line = 0;       // counted from 1
    std::int32_t column = 0;     // byte offset in the line, counted from 0
    std::int32_t endColumn = 0;  // byte offset just after the finding, same line
    std::string message;
    std::uint8_t severity = 0;   // 0 error, 1 warning
};

// The findings sorted by line, then column.
std::vector<Diagnostic> Lint(std::string_view text, const ApiView& view);
// The same from a text already parsed.
std::vector<Diagnostic> Lint(const luau::ParseResult& parsed, const ApiView& view);

// Every function item's name without the leading script global and ".".
std::set<std::string> ApiFunctionNames(const std::vector<api::Item>& items, const std::string& global);

// Every registered command's name up to its first ".".
std::set<std::string> CommandGroups(const cmd::Registry& registry);

}  // namespace vesk::script
