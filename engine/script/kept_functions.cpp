#include "engine/script/kept_functions.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "engine/script/library_extras.h"
#include "engine/script/machine_limits.h"
#include "engine/script/sandbox.h"

namespace vesk::script {
namespace {

// Texts shorter than this are too short to count.
constexpr std::size_t kStepBytes = 64;

// The kept functions whose work grows with the text they are given: they walk all of it.
bool ReadsWholeText(const char* library, const char* name) {
    const std::string full = std::string(library) + "." + name;
    for (std::string_view reader :
         {"_G.tonumber", "utf8.len", "utf8.codepoint", "utf8.offset", "string.pack", "string.unpack"}) {
        if (full == reader) return true;
    }
    return false;
}

// Runs the light C function kept as upvalue 1 in this very frame, so its errors name the
// function as the script called it. When upvalue 2 is true the texts it is given are counted
// against the time limit first; a long list of results is counted after. What it returns becomes doubles.
int GuardedCall(lua_State* L) {
    if (lua_toboolean(L, lua_upvalueindex(2))) {
        std::size_t bytes = 0;
        for (int i = lua_gettop(L); i >= 1; --i) {
            if (lua_type(L, i) == LUA_TSTRING) bytes += lua_rawlen(L, i);
        }
        if (bytes >= kStepBytes) WorkMeter::CountBytes(L, bytes);
    }
    const lua_CFunction function = lua_tocfunction(L, lua_upvalueindex(1));
    const int count = function(L);
    const int top = lua_gettop(L);
    for (int i = top - count + 1; i <= top; ++i) ToFloat(L, i);
    if (count >= int(WorkMeter::kStepsPerCheck)) WorkMeter(L).Step(std::uint32_t(count));
    return count;
}

// Whether the value at the index is a C function without upvalues, which GuardedCall can run.
bool IsLightFunction(lua_State* L, int index) {
    if (!lua_iscfunction(L, index) || lua_tocfunction(L, index) == GuardedCall) return false;
    if (lua_getupvalue(L, index, 1) == nullptr) return true;
    lua_pop(L, 1);
    return false;
}

// Guards every light C function among the fields of the library's table at the index.
void GuardFields(lua_State* L, int table, const char* library) {
    table = lua_absindex(L, table);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && IsLightFunction(L, -1)) {
            lua_pushboolean(L, ReadsWholeText(library, lua_tostring(L, -2)));
            lua_pushcclosure(L, GuardedCall, 2);
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, table);  // an existing field: the walk goes on
        } else {
            lua_pop(L, 1);
        }
    }
}

// The string metatable's arithmetic ("10" * "10", -"5"): numeric texts are read as doubles
// and worked on as doubles. Anything else goes to the machine's own (upvalue 1), which tries
// the other operand's metamethod or raises the machine's error.
template <int kOperation>
int TextArithmetic(lua_State* L) {
    int isNumber = 0, otherIsNumber = 0;
    const double a = lua_tonumberx(L, 1, &isNumber);
    const double b = lua_tonumberx(L, 2, &otherIsNumber);
    if (isNumber && otherIsNumber) {
        lua_pushnumber(L, a);
        if (kOperation != LUA_OPUNM) lua_pushnumber(L, b);
        lua_arith(L, kOperation);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

void ReplaceTextArithmetic(lua_State* L) {
    static constexpr std::pair<const char*, lua_CFunction> kOperations[] = {
        {"__add", TextArithmetic<LUA_OPADD>},  {"__sub", TextArithmetic<LUA_OPSUB>},
        {"__mul", TextArithmetic<LUA_OPMUL>},  {"__div", TextArithmetic<LUA_OPDIV>},
        {"__mod", TextArithmetic<LUA_OPMOD>},  {"__pow", TextArithmetic<LUA_OPPOW>},
        {"__idiv", TextArithmetic<LUA_OPIDIV>}, {"__unm", TextArithmetic<LUA_OPUNM>},
    };
    lua_pushliteral(L, "");
    if (!lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    for (const auto& [name, function] : kOperations) {
        if (lua_getfield(L, -1, name) == LUA_TNIL) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcclosure(L, function, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 2);
}

// os.date with its format bounded (upvalue 1: the guarded os.date); a table of the date's
// fields has doubles in it.
int OsDate(lua_State* L) {
    std::size_t size = 0;
    if (lua_type(L, 1) == LUA_TSTRING) lua_tolstring(L, 1, &size);
    if (size > kMaxDateFormatBytes) {
        return luaL_error(L, "os.date's format is %d bytes long; it may be at most %d", int(std::min<std::size_t>(size, INT_MAX)),
                          int(kMaxDateFormatBytes));
    }
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, 1);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (lua_isinteger(L, -1)) {
                ToFloat(L, -1);
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -4);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    return 1;
}

// ipairs as Lua's (reads through __index) with double positions.
int IpairsStep(lua_State* L) {
    // The largest position (a caller may pass any) has none after it: the walk is over.
    const lua_Integer position = luaL_checkinteger(L, 2);
    if (position == LUA_MAXINTEGER) return 0;
    const lua_Integer next = position + 1;
    lua_pushnumber(L, double(next));
    return lua_geti(L, 1, next) == LUA_TNIL ? 1 : 2;
}

int Ipairs(lua_State* L) {
    luaL_checkany(L, 1);
    lua_pushcfunction(L, IpairsStep);
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    return 3;
}

// pairs as Lua's, walking with next (which gives double keys and sees through stand-ins).
int Pairs(lua_State* L) {
    luaL_checkany(L, 1);
    if (luaL_getmetafield(L, 1, "__pairs") == LUA_TNIL) {
        lua_pushcfunction(L, StandInNext);
        lua_pushvalue(L, 1);
        lua_pushnil(L);
        return 3;
    }
    lua_pushvalue(L, 1);
    lua_call(L, 1, 3);
    return 3;
}

int TablePack(lua_State* L) {
    const int count = lua_gettop(L);
    lua_createtable(L, count, 1);
    lua_insert(L, 1);
    for (int i = count; i >= 1; --i) lua_seti(L, 1, i);
    lua_pushnumber(L, double(count));
    lua_setfield(L, 1, "n");
    return 1;
}

// math.random as Luau has it: no arguments give a double in [0, 1); math.random(n) a whole
// number in [1, n] and math.random(m, n) one in [m, n], each refused when the interval is
// empty or wider than 2^32 - 1. Lua's generator (upvalue 1) draws the number.
int MathRandom(lua_State* L) {
    const int count = lua_gettop(L);
    if (count > 2) return luaL_error(L, "wrong number of arguments");
    lua_pushvalue(L, lua_upvalueindex(1));
    if (count == 0) {
        lua_call(L, 0, 1);
        return 1;
    }
    const lua_Integer low = count == 1 ? 1 : CheckWhole(L, 1);
    const lua_Integer high = CheckWhole(L, count);
    luaL_argcheck(L, low <= high, count, "interval is empty");
    luaL_argcheck(L, double(high) - double(low) < 4294967295.0, count, "interval is too large");
    lua_pushinteger(L, low);
    lua_pushinteger(L, high);
    lua_call(L, 2, 1);
    ToFloat(L, -1);
    return 1;
}

void SetField(lua_State* L, const char* library, const char* name, lua_CFunction function, bool keepOld = false) {
    lua_getglobal(L, library);
    if (keepOld) lua_getfield(L, -1, name);
    lua_pushcclosure(L, function, keepOld ? 1 : 0);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

void ToFloat(lua_State* L, int index) {
    if (!lua_isinteger(L, index)) return;
    index = lua_absindex(L, index);
    lua_pushnumber(L, double(lua_tointeger(L, index)));
    lua_replace(L, index);
}

void ToMachineKey(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER || lua_isinteger(L, index)) return;
    int whole = 0;
    const lua_Integer key = lua_tointegerx(L, index, &whole);
    if (!whole) return;
    index = lua_absindex(L, index);
    lua_pushinteger(L, key);
    lua_replace(L, index);
}

void GuardKeptFunctions(lua_State* L) {
    lua_pushglobaltable(L);
    GuardFields(L, -1, "_G");
    lua_pop(L, 1);
    for (const char* library : {"string", "table", "math", "os", "utf8"}) {
        lua_getglobal(L, library);
        GuardFields(L, -1, library);
        lua_pop(L, 1);
    }
    ReplaceTextArithmetic(L);
    SetField(L, "_G", "ipairs", Ipairs);
    SetField(L, "_G", "pairs", Pairs);
    SetField(L, "table", "pack", TablePack);
    SetField(L, "math", "random", MathRandom, true);
    SetField(L, "os", "date", OsDate, true);
}

}  // namespace vesk::script
