// Frozen tables, built on the read-only stand-ins that guard the libraries: table.freeze moves
// a table's entries into a hidden real table and turns the table itself into a stand-in, so
// it keeps its identity while every write fails. The raw functions, next, getmetatable and
// table.clone look through stand-ins, so a frozen table reads like the table it was.
#include <cstring>

#include <lua.hpp>

#include "engine/script/library_extras.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/machine_limits.h"
#include "engine/script/sandbox.h"

namespace vesk::script {
namespace {

char facesKey;  // weak-keyed table: a frozen table's real table -> the frozen table

// Records that the table at realIndex holds the entries of the frozen table at frozenIndex.
void RecordFace(lua_State* L, int realIndex, int frozenIndex) {
    realIndex = lua_absindex(L, realIndex);
    frozenIndex = lua_absindex(L, frozenIndex);
    PushWeakKeyedTable(L, &facesKey);
    lua_pushvalue(L, realIndex);
    lua_pushvalue(L, frozenIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Metamethods a frozen table does not take over from its metatable: the stand-in's own,
// and those that only mean something to the collector.
bool KeepsOwnMetamethod(const char* name) {
    for (const char* own : {"__index", "__newindex", "__metatable", "__pairs", "__mode", "__gc"}) {
        if (std::strcmp(name, own) == 0) return true;
    }
    return false;
}

// The __index of a frozen table whose metatable had one: the table's own entries first,
// then that fallback, called with the frozen table itself. Upvalues: real table, fallback.
int FrozenIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    if (lua_isfunction(L, lua_upvalueindex(2))) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(2));
    return 1;
}

// Copies the entries of the table at `from` into the table at `to`, counting the work.
void CopyEntries(lua_State* L, int from, int to) {
    WorkMeter meter(L);
    lua_pushnil(L);
    while (lua_next(L, from) != 0) {
        meter.Step();
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}

// Freezes the table at index 1 in place. Everything that may fail for memory happens before
// the table's own entries are cleared, so a failed freeze loses nothing.
void FreezeInPlace(lua_State* L) {
    lua_settop(L, 1);
    lua_createtable(L, int(lua_rawlen(L, 1)), 0);  // 2: the real table
    CopyEntries(L, 1, 2);
    if (!lua_getmetatable(L, 1)) lua_pushnil(L);  // 3: the metatable it had
    lua_pushvalue(L, 2);                          // 4: what reads go to
    if (lua_istable(L, 3)) {
        lua_pushliteral(L, "__index");
        if (lua_rawget(L, 3) != LUA_TNIL) {
            lua_pushcclosure(L, FrozenIndex, 2);
        } else {
            lua_pop(L, 1);
        }
    }
    MakeFrozenStandIn(L, 1, 2, 4);
    RecordFace(L, 2, 1);
    if (lua_istable(L, 3)) {
        lua_getmetatable(L, 1);  // 5: the stand-in's metatable, which takes over the others
        lua_pushnil(L);
        while (lua_next(L, 3) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING && !KeepsOwnMetamethod(lua_tostring(L, -2))) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, 5);
            } else {
                lua_pop(L, 1);
            }
        }
        // getmetatable and table.clone show the metatable the table had.
        lua_pushvalue(L, 3);
        lua_setfield(L, 5, "__metatable");
    }
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, 1);
    }
    lua_settop(L, 1);
}

int TableFreeze(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, !IsReadOnlyTable(L, 1), 1, "table is already frozen");
    luaL_argcheck(L, luaL_getmetafield(L, 1, "__metatable") == LUA_TNIL, 1, "table has a protected metatable");
    FreezeInPlace(L);
    return 1;
}

int TableIsFrozen(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushboolean(L, IsReadOnlyTable(L, 1));
    return 1;
}

// Pushes the metatable getmetatable shows for a stand-in: the one a frozen table had, and
// none for a library table.
void PushStandInMetatable(lua_State* L, int index) {
    const int kind = luaL_getmetafield(L, index, "__metatable");
    if (kind == LUA_TTABLE) return;
    if (kind != LUA_TNIL) lua_pop(L, 1);
    lua_pushnil(L);
}

// table.clone(t): a new table, not frozen, with t's entries and metatable.
int TableClone(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    if (PushRealTable(L, 1)) {  // 2: the entries
        PushStandInMetatable(L, 1);
    } else {
        luaL_argcheck(L, luaL_getmetafield(L, 1, "__metatable") == LUA_TNIL, 1, "table has a protected metatable");
        lua_pushvalue(L, 1);
        if (!lua_getmetatable(L, 1)) lua_pushnil(L);
    }
    lua_createtable(L, int(lua_rawlen(L, 2)), 0);  // 4: the copy
    CopyEntries(L, 2, 4);
    SetMetatableWithoutFinalizer(L, 4, 3);
    return 1;
}

int GetMetatable(lua_State* L) {
    luaL_checkany(L, 1);
    lua_settop(L, 1);
    if (PushRealTable(L, 1)) {
        PushStandInMetatable(L, 1);
        return 1;
    }
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    if (luaL_getmetafield(L, 1, "__metatable") == LUA_TNIL) {
        ShowFrozenFace(L);
        return 1;
    }
    // A buffer's metatable is the engine's; Luau shows buffers with none.
    if (lua_type(L, -1) == LUA_TBOOLEAN && LuauTypeName(L, 1) == kBufferType) lua_pushnil(L);
    return 1;
}

int RawGet(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    PushTableContents(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

int RawLen(lua_State* L) {
    const int kind = lua_type(L, 1);
    luaL_argexpected(L, kind == LUA_TTABLE || kind == LUA_TSTRING, 1, "table or string");
    lua_settop(L, 1);
    if (kind == LUA_TTABLE) PushTableContents(L, 1);
    lua_pushnumber(L, double(lua_rawlen(L, -1)));
    return 1;
}

}  // namespace

void ShowFrozenFace(lua_State* L) {
    if (!lua_istable(L, -1)) return;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &facesKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, -2);
    if (lua_rawget(L, -2) == LUA_TTABLE) lua_replace(L, -3);
    else lua_pop(L, 1);
    lua_pop(L, 1);
}

void AddFrozenTables(lua_State* L) {
    lua_getglobal(L, "table");
    const luaL_Reg table[] = {
        {"freeze", TableFreeze}, {"isfrozen", TableIsFrozen}, {"clone", TableClone}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, table, 0);
    lua_pop(L, 1);
    const luaL_Reg base[] = {
        {"getmetatable", GetMetatable}, {"rawget", RawGet}, {"rawlen", RawLen}, {"next", StandInNext}, {nullptr, nullptr},
    };
    lua_pushglobaltable(L);
    luaL_setfuncs(L, base, 0);
    lua_pop(L, 1);
}

}  // namespace vesk::script
