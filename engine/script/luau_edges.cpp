#include "engine/script/luau_edges.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <lua.hpp>

#include "engine/script/kept_functions.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/machine_limits.h"

namespace vesk::script {
namespace {

constexpr lua_Integer kMostCodePoint = 0x10FFFF;

// math.max and math.min compare as numbers, so a numeric text counts as its number.
int Extreme(lua_State* L, bool most) {
    const int count = lua_gettop(L);
    double best = luaL_checknumber(L, 1);
    for (int i = 2; i <= count; ++i) {
        const double value = luaL_checknumber(L, i);
        if (most ? value > best : value < best) best = value;
    }
    lua_pushnumber(L, best);
    return 1;
}

int MathMax(lua_State* L) { return Extreme(L, true); }
int MathMin(lua_State* L) { return Extreme(L, false); }

// A rounded number stays a double, a negative zero kept as one.
int MathFloor(lua_State* L) {
    lua_pushnumber(L, std::floor(luaL_checknumber(L, 1)));
    return 1;
}

int MathCeil(lua_State* L) {
    lua_pushnumber(L, std::ceil(luaL_checknumber(L, 1)));
    return 1;
}

// tonumber as the machine has it, and then a text naming infinity or nan ("inf", "-inf",
// "nan", "infinity", in any case and between spaces) as that number.
int ToNumber(lua_State* L) {
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    for (int i = 1; i <= count; ++i) lua_pushvalue(L, i);
    lua_call(L, count, 1);
    ToFloat(L, -1);
    if (!lua_isnil(L, -1) || count != 1 || lua_type(L, 1) != LUA_TSTRING) return 1;
    const char* text = lua_tostring(L, 1);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || std::isfinite(value)) return 1;
    while (*end == ' ' || (*end >= '\t' && *end <= '\r')) ++end;
    if (*end != '\0') return 1;
    lua_pushnumber(L, value);
    return 1;
}

void PushUtf8(luaL_Buffer& buffer, lua_Integer code) {
    char bytes[4];
    int size = 0;
    if (code < 0x80) {
        bytes[size++] = char(code);
    } else if (code < 0x800) {
        bytes[size++] = char(0xC0 | (code >> 6));
        bytes[size++] = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[size++] = char(0xE0 | (code >> 12));
        bytes[size++] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[size++] = char(0x80 | (code & 0x3F));
    } else {
        bytes[size++] = char(0xF0 | (code >> 18));
        bytes[size++] = char(0x80 | ((code >> 12) & 0x3F));
        bytes[size++] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[size++] = char(0x80 | (code & 0x3F));
    }
    luaL_addlstring(&buffer, bytes, std::size_t(size));
}

// utf8.char of Unicode code points only.
int Utf8Char(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        const lua_Integer code = luaL_checkinteger(L, i);
        luaL_argcheck(L, code >= 0 && code <= kMostCodePoint, i, "value out of range");
        PushUtf8(buffer, code);
    }
    luaL_pushresult(&buffer);
    return 1;
}

// The code point that starts at the byte and the bytes it takes; 0 bytes when the bytes
// there are no well-formed UTF-8 (a stray continuation byte, a cut or overlong sequence, a
// surrogate or a value past Unicode).
int DecodeUtf8(const unsigned char* s, std::size_t left, lua_Integer& code) {
    const unsigned char first = s[0];
    if (first < 0x80) {
        code = first;
        return 1;
    }
    int size = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (size == 0 || first > 0xF4 || std::size_t(size) > left) return 0;
    code = first & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    static const lua_Integer kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[size] || code > kMostCodePoint || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return size;
}

int Utf8CodesStep(lua_State* L) {
    std::size_t size = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(luaL_checklstring(L, 1, &size));
    lua_Integer position = lua_tointeger(L, 2);
    lua_Integer code = 0;
    // A position at or past the end (a caller may pass any) has no character to step over:
    // the walk is over, and nothing is read outside the text.
    if (position > 0 && std::size_t(position) > size) return 0;
    if (position > 0) position += DecodeUtf8(text + position - 1, size - std::size_t(position - 1), code);
    if (position <= 0) position = 1;
    if (std::size_t(position) > size) return 0;
    if (DecodeUtf8(text + position - 1, size - std::size_t(position - 1), code) == 0) {
        return luaL_error(L, "invalid UTF-8 code");
    }
    lua_pushnumber(L, double(position));
    lua_pushnumber(L, double(code));
    return 2;
}

// utf8.codes walks the text and stops with an error at the first byte that isn't UTF-8.
int Utf8Codes(lua_State* L) {
    luaL_checkstring(L, 1);
    lua_pushcfunction(L, Utf8CodesStep);
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    return 3;
}

int EqualResult(lua_State* L, int /*status*/, lua_KContext /*context*/) {
    lua_pushboolean(L, lua_toboolean(L, -1));
    return 1;
}

// a == b as Luau compares (the lowered text calls it for two values that may be tables or
// userdata): the same object is equal to itself unless it is a vector with a NaN component;
// two tables or two userdata are compared by an __eq only when both metatables hold that same
// __eq; anything else is equal only when raw-equal.
// The lowered text's __vx_meter: a joined text's copy counts against the time limit.
int MeterText(lua_State* L) {
    lua_settop(L, 1);
    if (lua_type(L, 1) == LUA_TSTRING) WorkMeter::CountBytes(L, lua_rawlen(L, 1));
    return 1;
}

int LuauEqual(lua_State* L) {
    lua_settop(L, 2);
    if (lua_rawequal(L, 1, 2)) {
        lua_pushboolean(L, !IsNanVector(L, 1));
        return 1;
    }
    const int kind = lua_type(L, 1);
    if (kind != lua_type(L, 2) || (kind != LUA_TTABLE && kind != LUA_TUSERDATA) || !lua_getmetatable(L, 1) ||
        !lua_getmetatable(L, 2)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushliteral(L, "__eq");
    lua_rawget(L, 3);
    lua_pushliteral(L, "__eq");
    lua_rawget(L, 4);
    if (lua_isnil(L, 5) || !lua_rawequal(L, 5, 6)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_callk(L, 2, 1, 0, EqualResult);
    return EqualResult(L, LUA_OK, 0);
}

void SetFunction(lua_State* L, const char* table, const char* name, lua_CFunction function) {
    lua_getglobal(L, table);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

void AddLuauEdgeFunctions(lua_State* L) {
    SetFunction(L, "math", "max", MathMax);
    SetFunction(L, "math", "min", MathMin);
    SetFunction(L, "math", "floor", MathFloor);
    SetFunction(L, "math", "ceil", MathCeil);
    SetFunction(L, "utf8", "char", Utf8Char);
    SetFunction(L, "utf8", "codes", Utf8Codes);
    lua_getglobal(L, "tonumber");
    lua_pushcclosure(L, ToNumber, 1);
    lua_setglobal(L, "tonumber");
    lua_pushliteral(L, "Luau");
    lua_setglobal(L, "_VERSION");
    lua_pushcfunction(L, LuauEqual);
    lua_setglobal(L, kEqualHelperName);
    lua_pushcfunction(L, MeterText);
    lua_setglobal(L, kMeterHelperName);
}

std::string InLuauWords(const std::string& message) {
    // A position past the text reads "out of range", as utf8's functions word it.
    static constexpr char kOutOfBounds[] = "out of bounds)";
    if (message.size() > std::strlen(kOutOfBounds) &&
        message.compare(message.size() - std::strlen(kOutOfBounds), std::string::npos, kOutOfBounds) == 0) {
        return message.substr(0, message.size() - std::strlen(kOutOfBounds)) + "out of range)";
    }
    // "bad argument #1 to 'abs' (number expected, got no value)" reads "missing argument #1
    // to 'abs'".
    static constexpr char kBad[] = "bad argument #";
    static constexpr char kNoValue[] = " expected, got no value)";
    const std::size_t bad = message.find(kBad);
    if (bad == std::string::npos || message.size() < std::strlen(kNoValue) ||
        message.compare(message.size() - std::strlen(kNoValue), std::string::npos, kNoValue) != 0) {
        return message;
    }
    const std::size_t open = message.rfind(" (");
    if (open == std::string::npos || open < bad) return message;
    return message.substr(0, bad) + "missing argument #" + message.substr(bad + std::strlen(kBad), open - bad - std::strlen(kBad));
}

}  // namespace vesk::script
