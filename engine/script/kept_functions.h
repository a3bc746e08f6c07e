#pragma once
// The functions kept from Lua's own libraries, held to the rules the machine's own functions
// keep. Numbers reach scripts as Luau has them, doubles only: Lua 5.4 keeps an integer subtype
// beside its doubles, whose products wrap around and whose division by zero fails, and every
// function that counts or measures (a length, a position, select('#'), os.time, a table's
// array keys) would hand one out. And host work is counted: the time limit's hook runs
// between instructions, so a library call that works through a long text or hands back a
// long list must count that work itself.
//
// The machine's own functions push doubles, and the length operator is lowered to give one;
// the functions kept from Lua run behind a guard that turns what they return into doubles and
// counts their long work against the time limit.
struct lua_State;

namespace vesk::script {

// The most bytes os.date takes as its format: each conversion may write dozens of bytes.
inline constexpr unsigned kMaxDateFormatBytes = 1024;

// Turns an integer at the index into the double of the same value; other values stay.
void ToFloat(lua_State* L, int index);

// Turns a double key with a whole value at the index into the integer the machine keeps such
// a key as, so lua_next finds a key a script was given as a double.
void ToMachineKey(lua_State* L, int index);

// Guards the light C functions of the base, string, table, math, os and utf8 libraries;
// replaces pairs, ipairs, table.pack, math.random (as Luau has it) and the string metatable's
// arithmetic with ones that give doubles, and bounds os.date's format. Runs once every
// library is in place.
void GuardKeptFunctions(lua_State* L);

}  // namespace vesk::script
