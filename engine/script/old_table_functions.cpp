// The table functions Luau keeps from Lua 5.0: getn, foreach and foreachi. They read a frozen
// table's entries like any other, and their loops count against the time limit.
#include <lua.hpp>

#include "engine/script/kept_functions.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/machine_limits.h"
#include "engine/script/sandbox.h"

namespace vesk::script {
namespace {

// Leaves the table argument at 1, the function at 2 and the table's entries at 3.
void TableAndFunction(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    PushTableContents(L, 1);
}

// Calls the function with the two values on top of the stack, which it takes; true when it
// returned something other than nil, which is then left on the stack.
bool CallStops(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_insert(L, -3);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// table.getn(t): the length of t's array part, without __len.
int TableGetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    PushTableContents(L, 1);
    lua_pushnumber(L, double(lua_rawlen(L, -1)));
    return 1;
}

// table.foreachi(t, f): f(i, t[i]) for i from 1 to the length; stops at the first result
// that isn't nil and returns it.
int TableForeachi(lua_State* L) {
    TableAndFunction(L);
    const lua_Unsigned length = lua_rawlen(L, 3);
    WorkMeter meter(L);
    for (lua_Unsigned i = 1; i <= length; ++i) {
        meter.Step();
        lua_pushnumber(L, double(i));
        lua_rawgeti(L, 3, lua_Integer(i));
        if (CallStops(L)) return 1;
    }
    return 0;
}

// table.foreach(t, f): f(key, value) for every entry, in next's order; stops as foreachi does.
int TableForeach(lua_State* L) {
    TableAndFunction(L);
    WorkMeter meter(L);
    lua_pushnil(L);
    while (lua_next(L, 3) != 0) {
        meter.Step();
        lua_pushvalue(L, -2);
        ToFloat(L, -1);  // the key the walk goes on from stays as the machine keeps it
        lua_insert(L, -2);
        if (CallStops(L)) return 1;
    }
    return 0;
}

}  // namespace

void AddOldTableFunctions(lua_State* L) {
    lua_getglobal(L, "table");
    const luaL_Reg functions[] = {
        {"getn", TableGetn}, {"foreach", TableForeach}, {"foreachi", TableForeachi}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

}  // namespace vesk::script
