#include "engine/script/sandbox.h"

#include <lua.hpp>

#include "engine/script/kept_functions.h"
#include "engine/script/library_extras.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/luau_edges.h"

namespace vesk::script {
namespace {

// Addresses used as keys of the machine's registry.
char proxiesKey;   // weak-keyed table: stand-in -> real table
char threadsKey;   // weak-keyed table: sandboxed thread -> its globals
char sealedKey;    // true once sealed


int ReadOnlyNewIndex(lua_State* L) {
    if (IsSealed(L) || !PushRealTable(L, 1)) return luaL_error(L, "attempt to modify a readonly table");
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// Writes to a frozen table fail whether or not the machine is sealed.
int FrozenNewIndex(lua_State* L) { return luaL_error(L, "attempt to modify a readonly table"); }

// The stand-in itself is what pairs hands out, never its real table, which must stay out of
// scripts' reach; StandInNext walks the real one.
int ReadOnlyPairs(lua_State* L) {
    lua_pushcfunction(L, StandInNext);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int ReadOnlyLength(lua_State* L) {
    if (!PushRealTable(L, 1)) lua_pushvalue(L, 1);
    lua_pushnumber(L, double(lua_rawlen(L, -1)));
    return 1;
}

int RefuseReadOnlyRawset(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    if (PushRealTable(L, 1)) return luaL_error(L, "attempt to modify a readonly table");
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 1;
}

// Gives the table at standIn the stand-in metatable and records its real table.
void MakeStandIn(lua_State* L, int standIn, int realIndex, int indexIndex, lua_CFunction newIndex) {
    standIn = lua_absindex(L, standIn);
    realIndex = lua_absindex(L, realIndex);
    indexIndex = lua_absindex(L, indexIndex);
    lua_createtable(L, 0, 5);
    lua_pushvalue(L, indexIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, ReadOnlyPairs);
    lua_setfield(L, -2, "__pairs");
    lua_pushcfunction(L, ReadOnlyLength);
    lua_setfield(L, -2, "__len");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, standIn);
    PushWeakKeyedTable(L, &proxiesKey);
    lua_pushvalue(L, standIn);
    lua_pushvalue(L, realIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

void PushWeakKeyedTable(lua_State* L, const void* key) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

void PushReadOnlyWith(lua_State* L, int realIndex, int indexIndex) {
    realIndex = lua_absindex(L, realIndex);
    indexIndex = lua_absindex(L, indexIndex);
    lua_newtable(L);
    MakeStandIn(L, -1, realIndex, indexIndex, ReadOnlyNewIndex);
}

void PushReadOnly(lua_State* L, int index) { PushReadOnlyWith(L, index, index); }

void MakeFrozenStandIn(lua_State* L, int index, int realIndex, int indexIndex) {
    MakeStandIn(L, index, realIndex, indexIndex, FrozenNewIndex);
}

bool IsFrozenStandIn(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return false;
    lua_pushliteral(L, "__newindex");
    lua_rawget(L, -2);
    const bool frozen = lua_tocfunction(L, -1) == FrozenNewIndex;
    lua_pop(L, 2);
    return frozen;
}

bool IsReadOnlyTable(lua_State* L, int index) {
    if (IsFrozenStandIn(L, index)) return true;
    if (!IsSealed(L) || !PushRealTable(L, index)) return false;
    lua_pop(L, 1);
    return true;
}

void PushTableContents(lua_State* L, int index) {
    if (!PushRealTable(L, index)) lua_pushvalue(L, index);
}

int StandInNext(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    // A table without a metatable is never a stand-in: the common case costs nothing more.
    if (lua_getmetatable(L, 1)) {
        lua_pop(L, 1);
        if (PushRealTable(L, 1)) lua_replace(L, 1);
    }
    ToMachineKey(L, 2);
    if (lua_next(L, 1) != 0) {
        ToFloat(L, -2);
        return 2;
    }
    lua_pushnil(L);
    return 1;
}

bool PushRealTable(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return false;
    index = lua_absindex(L, index);
    PushWeakKeyedTable(L, &proxiesKey);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

bool IsSealed(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &sealedKey);
    const bool sealed = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return sealed;
}

void SealGlobals(lua_State* L) {
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    // Collect the keys first: the table must not change while it is walked.
    lua_newtable(L);
    const int keys = lua_gettop(L);
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, globals) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_pushvalue(L, -2);
            lua_rawseti(L, keys, ++count);
        }
        lua_pop(L, 1);
    }
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, keys, i);
        lua_pushvalue(L, -1);
        lua_rawget(L, globals);
        if (PushRealTable(L, -1)) {
            lua_pop(L, 3);  // already a stand-in
            continue;
        }
        PushReadOnly(L, -1);
        lua_remove(L, -2);
        lua_rawset(L, globals);
    }
    lua_pop(L, 1);  // keys

    // `_G` reads the shared globals but cannot change them.
    PushReadOnly(L, globals);
    lua_setfield(L, globals, "_G");

    // Method calls on texts keep working; getmetatable("") gives a read-only view of the
    // string metatable, whose __index is the (read-only) string library.
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, globals, "string");
        lua_setfield(L, -2, "__index");
        PushReadOnly(L, -1);
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_pushcfunction(L, RefuseReadOnlyRawset);
    lua_setfield(L, globals, "rawset");
    lua_pop(L, 1);  // globals

    lua_pushboolean(L, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &sealedKey);
}

void OpenLibraries(lua_State* L) {
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(L, LUA_COLIBNAME, luaopen_coroutine, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_OSLIBNAME, luaopen_os, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_pop(L, 7);
    ShapeLibraries(L);
    OpenLuauLibraries(L);
    GuardKeptFunctions(L);
    AddLuauEdgeFunctions(L);
}

void PushSandboxedThread(lua_State* L) {
    lua_State* thread = lua_newthread(L);
    lua_newtable(L);  // the thread's own globals
    lua_createtable(L, 0, 2);
    lua_pushglobaltable(L);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    PushWeakKeyedTable(L, &threadsKey);
    lua_pushthread(thread);
    lua_xmove(thread, L, 1);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);  // registry table and globals; the thread stays
}

void PushThreadGlobals(lua_State* L, lua_State* thread) {
    PushWeakKeyedTable(L, &threadsKey);
    lua_pushthread(thread);
    lua_xmove(thread, L, 1);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void SetFunctionGlobals(lua_State* L, int functionIndex, lua_State* thread) {
    functionIndex = lua_absindex(L, functionIndex);
    PushThreadGlobals(L, thread);
    if (lua_isnil(L, -1) || lua_setupvalue(L, functionIndex, 1) == nullptr) lua_pop(L, 1);
}

}  // namespace vesk::script
