#pragma once
// Which parts of the script API beyond the engine's own a script reaches, read from its
// text without running it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/api_view.h"
#include "engine/script/luau/ast.h"
#include "engine/script/luau/parser.h"

namespace vesk::script {

struct ApiUse {
    bool parsed = false;        // the text parsed without a single error and was walked
    bool runTimeNames = false;  // the script reaches the API in ways only run time decides
    std::vector<std::string> game;       // game commands, "event <name>", game functions
    std::vector<std::string> plugin;     // commands that plugins registered
    std::vector<std::string> unmatched;  // command names no registered command has
};

ApiUse ScanApiUse(std::string_view text, const ApiView& view);
// The same from a text already parsed.
ApiUse ScanApiUse(const luau::ParseResult& parsed, const ApiView& view);

// The dotted path of an expression below the script global ("qz.game.start"), written
// with the global's own name also when reached through "jx"; empty when it is none.
std::string ApiPath(const luau::Expr& expr, const std::string& global);

// "plugin." and the field when the expression is a field of the global "plugin", else empty.
std::string PluginCallName(const luau::Expr& expr);

}  // namespace vesk::script
