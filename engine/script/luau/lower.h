#pragma once
// Turns Luau-syntax script text into Lua 5.4 text that runs the same way and keeps
// every statement on the line the author wrote it on, so runtime errors and the
// debugger's line numbers match the script as written.
//
// Numbers: Luau has one number type, a double. Every numeric literal is written out as a
// float literal, so arithmetic on them never wraps around or divides as integers; the
// script engine's tostring and print show a whole-valued number without a ".0" the way
// Luau does. Integers can still come out of Lua's own library (# of a table,
// string.find, math.floor, tonumber of a whole number); they print the same way.
//
// The generated text may begin, on line 1, with a few locals whose names start with
// "__vx_" (the helpers for generalised iteration and interpolated texts); a debugger
// should leave names starting with "__vx_" out of what it shows.

#include <string>
#include <string_view>

namespace vesk::script::luau {

struct LowerResult {
    bool ok = false;
    std::string lua;    // Lua 5.4 source, loadable as text ("t"), when ok.
    std::string error;  // the first syntax error's message, without position, when not ok
    int line = 0;       // that error's line, counted from 1
    int column = 0;     // that error's byte column in its line, counted from 0
};

// Lowers one chunk. chunkName is what the caller gives the Lua loader; the messages here
// carry their position in line and column instead of naming it.
LowerResult LowerLuau(std::string_view source, std::string_view chunkName);

}  // namespace vesk::script::luau
