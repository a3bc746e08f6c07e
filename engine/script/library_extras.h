#pragma once
// Shapes the opened standard libraries like Luau's: takes away what reaches files,
// processes, bytecode and the machine's hooks, and adds Luau's extra functions
// (bit32, math.clamp and friends, string.split, table.find and friends, typeof).
#include <cstddef>

struct lua_State;

namespace vesk::script {

void ShapeLibraries(lua_State* L);

// Pushes the value at the index as text the way print and tostring show it: numbers as
// NumberText gives them, everything else as the standard conversion (honouring __tostring).
// May raise the error of a __tostring metamethod.
const char* PushValueText(lua_State* L, int index, std::size_t* size);

}  // namespace vesk::script
