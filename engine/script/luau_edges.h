#pragma once
// The library functions whose edges Lua draws differently from Luau, replaced so scripts
// meet Luau's behaviour: math.max and math.min take numeric texts, math.floor and
// math.ceil keep a negative zero, tonumber reads "nan" and "inf", utf8 refuses what isn't
// UTF-8 or Unicode, and _VERSION names the dialect; and __eq is called as Luau calls it.
#include <string>

struct lua_State;

namespace vesk::script {

// Replaces those functions in the opened libraries of the main state.
void AddLuauEdgeFunctions(lua_State* L);

// The global the lowered text compares two values that may be tables or userdata with, as
// Luau compares them: an __eq only when both sides have that same one, and a vector with a
// NaN component unequal even to itself. Scripts can't name it (the prefix is the engine's).
inline constexpr char kEqualHelperName[] = "__vx_eq";

// The global the lowered text hands a long joined text to: it counts the text's copy against
// the running code's time limit, as the library's copies are counted, and gives it back.
inline constexpr char kMeterHelperName[] = "__vx_meter";

// An error message of the machine in the dialect's words, as players see it: a missing
// argument is named so rather than as a bad one, and a position past a text is out of range.
std::string InLuauWords(const std::string& message);

}  // namespace vesk::script
