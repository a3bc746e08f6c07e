#pragma once
// Turning script text into a function of the machine: the text is lowered from Luau syntax
// and loaded as text (never as bytecode), and load and run errors are split into their line
// and message.
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace vesk::script {

// Lowers and loads the text as chunk "=" + name, pushing the function. On failure pushes
// nothing and sets the error text, "name:line: message" when the line is known.
bool LoadChunk(lua_State* L, std::string_view text, const std::string& name, std::string& error);

// Splits "chunk:12: message" at the first ':' that is followed by digits and another ':'.
// Without that pattern the line is 0 and the message the whole text.
void SplitLuauError(const std::string& text, std::int32_t& line, std::string& message);

}  // namespace vesk::script
