#pragma once
// Parses Luau-syntax text into a syntax tree. Errors do not stop the parse: each is
// recorded and the parser carries on, so a text with mistakes still gives a partial
// tree and every mistake it can find.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/luau/ast.h"

namespace vesk::script::luau {

struct ParseError {
    Location location;
    std::string message;
};

struct ParseResult {
    std::unique_ptr<Arena> arena;
    Block* root = nullptr;  // always set; partial when there are errors
    std::vector<ParseError> errors;
};

// Nesting deeper than this (blocks, expressions, types) is an error instead of a deep stack;
// it stays below what Lua 5.4 itself accepts, so whatever parses here also loads there.
inline constexpr int kMaxNesting = 180;
// Operators chained in one expression ("a + b + c ...") beyond this are an error too.
inline constexpr int kMaxChain = 1000;
// The parse gives up after this many errors.
inline constexpr int kMaxErrors = 100;
// Names that begin with this are the lowered text's own and can't be used in a script.
inline constexpr std::string_view kEngineNamePrefix = "__vx_";

ParseResult Parse(std::string_view source);

}  // namespace vesk::script::luau
