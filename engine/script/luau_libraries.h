#pragma once
// Luau's libraries and base functions that Lua 5.4 lacks, built on its C API: the buffer,
// vector and integer types with their libraries, frozen tables, newproxy, the old table functions and
// Luau's additions to math. Their values are allocated through the machine's allocator, so the
// memory cap counts them, and their long loops and copies count against the time limit.
#include <cstdint>
#include <string>

struct lua_State;

namespace vesk::script {

// Adds everything below to the main state's globals; runs after ShapeLibraries.
void OpenLuauLibraries(lua_State* L);

void OpenBufferLibrary(lua_State* L);    // buffer (buffer_library.cpp)
void OpenVectorLibrary(lua_State* L);    // vector (vector_library.cpp)
void OpenIntegerLibrary(lua_State* L);   // integer (integer_library.cpp)
void AddFrozenTables(lua_State* L);      // table.freeze, isfrozen, clone and raw access (frozen_tables.cpp)

// A frozen table set as a metatable works through its real table, which holds its entries
// (the machine reads metamethods raw), so the metatable an object really has may be that
// real table. Replaces the table on top of the stack with the frozen table it stands behind,
// which is what scripts see; any other value stays.
void ShowFrozenFace(lua_State* L);
void AddOldTableFunctions(lua_State* L); // table.getn, foreach, foreachi (old_table_functions.cpp)
void AddMathAdditions(lua_State* L);     // math.noise, isnan, isinf, isfinite and constants (math_additions.cpp)
void AddBaseAdditions(lua_State* L);     // newproxy, gcinfo, type and typeof (base_additions.cpp)

// The registry names of the metatables of vectors, buffers and integers, which are also their
// type names.
inline constexpr char kVectorType[] = "vector";
inline constexpr char kBufferType[] = "buffer";
inline constexpr char kIntegerType[] = "integer";

// The type name Luau gives the value at the index: "vector", "buffer" and "integer" for
// those, else the Lua type name.
const char* LuauTypeName(lua_State* L, int index);

// The __index and __newindex of values that have no fields to read or write: raises
// "attempt to index buffer with 'x'", naming the value at 1 and the key at 2 as Luau does.
int RefuseIndex(lua_State* L);

// Whether the value at the index is a vector; when it is, text receives it as tostring
// shows it ("1, 2, 3").
bool VectorText(lua_State* L, int index, std::string& text);

// Whether the value at the index is a vector with a NaN component, which is equal to nothing.
bool IsNanVector(lua_State* L, int index);

// Whether the value at the index is an integer; when it is, text receives its decimal digits.
bool IntegerText(lua_State* L, int index, std::string& text);

// Whether the value at the index is a vector; when it is, components receives x, y and z.
bool VectorComponents(lua_State* L, int index, float (&components)[3]);

// Whether the value at the index is an integer; when it is, value receives it.
bool IntegerValue(lua_State* L, int index, std::int64_t& value);

}  // namespace vesk::script
