#pragma once
// The debugger's text of a script value: the compact JSON the engine's conversion writes,
// made by a walk that stops as soon as the text is longer than it may be shown, so a large
// table or text costs no more than what the debugger shows of it.
#include <cstddef>
#include <string>

struct lua_State;

namespace vesk::script {

// The value at the index as compact JSON, at most `most` bytes: a longer text is cut with
// "..." at its end. A table with a length is an array of its elements 1 to n, any other table
// an object of its text-keyed entries; what has no JSON form is null, but for infinity and
// nan, which read as a script prints them. Walks at most a bounded number of entries.
// Raises nothing and leaves the stack as it was.
std::string VariableText(lua_State* L, int index, std::size_t most);

}  // namespace vesk::script
