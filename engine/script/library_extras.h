#pragma once
// Shapes the opened standard libraries like Luau's: takes away what reaches files,
// processes, bytecode and the machine's hooks, and adds Luau's extra functions
// (bit32, math.clamp and friends, string.split, table.find and friends, typeof).
#include <cstddef>
#include <cstdint>

#include <lua.hpp>

struct lua_State;

namespace vesk::script {

void ShapeLibraries(lua_State* L);

// Pushes the value at the index as text the way print and tostring show it: numbers as
// NumberText gives them, everything else as the standard conversion (honouring __tostring).
// May raise the error of a __tostring metamethod.
const char* PushValueText(lua_State* L, int index, std::size_t* size);

// Argument helpers of the library functions. A number given where text is wanted becomes the
// text tostring gives it (the argument is replaced by that text); a number given where a
// whole number is wanted is truncated toward zero (NaN reads as -2^31, as in Luau).
const char* CheckText(lua_State* L, int arg, std::size_t* size);
const char* OptText(lua_State* L, int arg, const char* fallback, std::size_t* size);
lua_Integer CheckWhole(lua_State* L, int arg);
lua_Integer OptWhole(lua_State* L, int arg, lua_Integer fallback);

// Sets the metatable at `metatable` (a table or nil) on the object at `object`, leaving out a
// __gc it holds, so no finalizer ever runs script code at a moment the engine does not control.
void SetMetatableWithoutFinalizer(lua_State* L, int object, int metatable);

// The number at the index taken modulo 2^32, as bit32 and buffer writes take their values.
std::uint32_t CheckUnsigned32(lua_State* L, int index);

// The string and table functions that may work long, with their steps counted against the
// running code's time limit (string_library.cpp, table_library.cpp).
void AddBoundedStringFunctions(lua_State* L);
void AddBoundedTableFunctions(lua_State* L);

}  // namespace vesk::script
