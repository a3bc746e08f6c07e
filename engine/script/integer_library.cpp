// Luau's 64-bit integers: a value type of its own, made and worked on only through the
// integer library (there are no operators for it), with signed and unsigned readings of the
// same 64 bits. An integer is a small full userdata, so the memory cap counts it; integers of
// the same value are one object (interned_values.h), so they are equal, raw-equal and the
// same table key, as Luau's integer values are. Sums, differences and products wrap around.
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include <lua.hpp>

#include "engine/script/bit_ops.h"
#include "engine/script/interned_values.h"
#include "engine/script/luau_libraries.h"

namespace vesk::script {
namespace {

char cacheKey;  // registry key of the weak-valued table: value bytes -> integer

const std::int64_t* ToInteger(lua_State* L, int index) {
    return static_cast<const std::int64_t*>(luaL_testudata(L, index, kIntegerType));
}

// Whole numbers within the signed range are taken where an integer is expected, so that a
// shift, a field or a width may be written plainly: integer.lshift(x, 3).
bool Whole(double x, std::int64_t& out) {
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return false;
    const auto whole = static_cast<std::int64_t>(x);
    if (static_cast<double>(whole) != x) return false;
    out = whole;
    return true;
}

bool WholeNumber(lua_State* L, int index, std::int64_t& out) {
    return lua_type(L, index) == LUA_TNUMBER && Whole(lua_tonumber(L, index), out);
}

std::int64_t CheckInteger(lua_State* L, int arg) {
    if (const std::int64_t* value = ToInteger(L, arg)) return *value;
    std::int64_t whole = 0;
    if (WholeNumber(L, arg, whole)) return whole;
    luaL_typeerror(L, arg, kIntegerType);
    return 0;
}

std::uint64_t CheckBits(lua_State* L, int arg) { return static_cast<std::uint64_t>(CheckInteger(L, arg)); }

std::int64_t OptInteger(lua_State* L, int arg, std::int64_t fallback) {
    return lua_isnoneornil(L, arg) ? fallback : CheckInteger(L, arg);
}

int Push(lua_State* L, std::int64_t value) {
    PushInterned(L, &cacheKey, kIntegerType, &value, sizeof value);
    return 1;
}

int PushBits(lua_State* L, std::uint64_t bits) { return Push(L, static_cast<std::int64_t>(bits)); }

// --- making and reading --------------------------------------------------------------

// The integer of a number that is exactly one, else nil.
int Create(lua_State* L) {
    std::int64_t whole = 0;
    if (!Whole(luaL_checknumber(L, 1), whole)) {
        lua_pushnil(L);
        return 1;
    }
    return Push(L, whole);
}

// integer.fromstring(text, base = 10), read as Luau reads it: in base 10 a signed number
// (held at the range's ends past them) or a hexadecimal constant such as "0x10"; in the other
// bases the 64 bits unsigned, so "ffffffffffffffff" in base 16 is -1 (a sign and, in base
// 16, a "0x" are taken too). White space may come around it; anything else gives nil.
int FromString(lua_State* L) {
    const char* text = luaL_checkstring(L, 1);
    const lua_Integer base = luaL_optinteger(L, 2, 10);
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
    char* end = nullptr;
    std::uint64_t bits = 0;
    if (base == 10) {
        bits = static_cast<std::uint64_t>(std::strtoll(text, &end, 10));
        if (end != text && (*end == 'x' || *end == 'X')) bits = std::strtoull(text, &end, 16);
    } else {
        bits = std::strtoull(text, &end, int(base));
    }
    if (end == text) {
        lua_pushnil(L);
        return 1;
    }
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') {
        lua_pushnil(L);
        return 1;
    }
    return PushBits(L, bits);
}

int ToNumber(lua_State* L) {
    lua_pushnumber(L, static_cast<double>(CheckInteger(L, 1)));
    return 1;
}

// --- arithmetic ----------------------------------------------------------------------

template <typename F>
int Wrapping(lua_State* L, F f) {
    return PushBits(L, f(CheckBits(L, 1), CheckBits(L, 2)));
}

int Negate(lua_State* L) { return PushBits(L, ~CheckBits(L, 1) + 1); }
int Add(lua_State* L) { return Wrapping(L, [](std::uint64_t a, std::uint64_t b) { return a + b; }); }
int Subtract(lua_State* L) { return Wrapping(L, [](std::uint64_t a, std::uint64_t b) { return a - b; }); }
int Multiply(lua_State* L) { return Wrapping(L, [](std::uint64_t a, std::uint64_t b) { return a * b; }); }

// The two operands of a signed division, refusing a zero divisor; overflowing says whether
// the one quotient that doesn't fit (the most negative value over -1) is an error.
std::pair<std::int64_t, std::int64_t> Dividing(lua_State* L, bool overflowRefused) {
    const std::int64_t a = CheckInteger(L, 1);
    const std::int64_t b = CheckInteger(L, 2);
    if (b == 0) luaL_error(L, "division by zero");
    if (overflowRefused && a == INT64_MIN && b == -1) luaL_error(L, "integer overflow");
    return {a, b};
}

// Division rounded toward zero, and its remainder, which takes the sign of the dividend.
int Divide(lua_State* L) {
    const auto [a, b] = Dividing(L, true);
    return Push(L, a / b);
}
int Remainder(lua_State* L) {
    const auto [a, b] = Dividing(L, false);
    return Push(L, b == -1 ? 0 : a % b);
}

// Division rounded down, and its modulo, which takes the sign of the divisor.
int FloorDivide(lua_State* L) {
    const auto [a, b] = Dividing(L, true);
    const std::int64_t quotient = a / b;
    return Push(L, (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient);
}
int Modulo(lua_State* L) {
    const auto [a, b] = Dividing(L, false);
    const std::int64_t rest = b == -1 ? 0 : a % b;
    return Push(L, (rest != 0 && (a < 0) != (b < 0)) ? rest + b : rest);
}

template <bool kQuotient>
int Unsigned(lua_State* L) {
    const std::uint64_t a = CheckBits(L, 1);
    const std::uint64_t b = CheckBits(L, 2);
    if (b == 0) luaL_error(L, "division by zero");
    return PushBits(L, kQuotient ? a / b : a % b);
}

template <bool kLargest>
int Extreme(lua_State* L) {
    std::int64_t result = CheckInteger(L, 1);
    const int count = lua_gettop(L);
    for (int i = 2; i <= count; ++i) {
        const std::int64_t x = CheckInteger(L, i);
        if (kLargest ? x > result : x < result) result = x;
    }
    return Push(L, result);
}

int Clamp(lua_State* L) {
    const std::int64_t x = CheckInteger(L, 1);
    const std::int64_t low = CheckInteger(L, 2);
    const std::int64_t high = CheckInteger(L, 3);
    luaL_argcheck(L, low <= high, 3, "max must be greater than or equal to min");
    return Push(L, x < low ? low : x > high ? high : x);
}

// --- comparisons ---------------------------------------------------------------------

template <typename T, typename F>
int Compare(lua_State* L, F f) {
    lua_pushboolean(L, f(static_cast<T>(CheckInteger(L, 1)), static_cast<T>(CheckInteger(L, 2))));
    return 1;
}

int Less(lua_State* L) { return Compare<std::int64_t>(L, [](auto a, auto b) { return a < b; }); }
int LessEqual(lua_State* L) { return Compare<std::int64_t>(L, [](auto a, auto b) { return a <= b; }); }
int Greater(lua_State* L) { return Compare<std::int64_t>(L, [](auto a, auto b) { return a > b; }); }
int GreaterEqual(lua_State* L) { return Compare<std::int64_t>(L, [](auto a, auto b) { return a >= b; }); }
int UnsignedLess(lua_State* L) { return Compare<std::uint64_t>(L, [](auto a, auto b) { return a < b; }); }
int UnsignedLessEqual(lua_State* L) { return Compare<std::uint64_t>(L, [](auto a, auto b) { return a <= b; }); }
int UnsignedGreater(lua_State* L) { return Compare<std::uint64_t>(L, [](auto a, auto b) { return a > b; }); }
int UnsignedGreaterEqual(lua_State* L) { return Compare<std::uint64_t>(L, [](auto a, auto b) { return a >= b; }); }

// --- bits ----------------------------------------------------------------------------

// All the arguments folded with the operation, starting from the given bits.
template <typename F>
std::uint64_t Fold(lua_State* L, std::uint64_t start, F f) {
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) start = f(start, CheckBits(L, i));
    return start;
}

int And(lua_State* L) { return PushBits(L, Fold(L, ~std::uint64_t(0), [](auto a, auto b) { return a & b; })); }
int Or(lua_State* L) { return PushBits(L, Fold(L, 0, [](auto a, auto b) { return a | b; })); }
int Xor(lua_State* L) { return PushBits(L, Fold(L, 0, [](auto a, auto b) { return a ^ b; })); }
int Not(lua_State* L) { return PushBits(L, ~CheckBits(L, 1)); }
int Test(lua_State* L) {
    lua_pushboolean(L, Fold(L, ~std::uint64_t(0), [](auto a, auto b) { return a & b; }) != 0);
    return 1;
}

int LeftShift(lua_State* L) { return PushBits(L, ShiftLeft(CheckBits(L, 1), CheckInteger(L, 2))); }
int RightShift(lua_State* L) { return PushBits(L, ShiftRight(CheckBits(L, 1), CheckInteger(L, 2))); }

// An arithmetic shift right, which copies the sign bit in; a negative count shifts left.
int ArithmeticRightShift(lua_State* L) {
    const std::int64_t x = CheckInteger(L, 1);
    const std::int64_t by = CheckInteger(L, 2);
    if (by < 0) return PushBits(L, ShiftRight(static_cast<std::uint64_t>(x), by));
    return Push(L, by >= 64 ? (x < 0 ? -1 : 0) : x >> by);
}

// Rotations by the count read as unsigned, modulo 64.
int LeftRotate(lua_State* L) {
    return PushBits(L, RotateLeft(CheckBits(L, 1), static_cast<std::int64_t>(CheckBits(L, 2) % 64)));
}
int RightRotate(lua_State* L) {
    return PushBits(L, RotateLeft(CheckBits(L, 1), -static_cast<std::int64_t>(CheckBits(L, 2) % 64)));
}

// The field and width arguments at the index, checked as Luau checks them.
std::pair<int, int> Field(lua_State* L, int fieldArg) {
    const std::int64_t field = CheckInteger(L, fieldArg);
    const std::int64_t width = OptInteger(L, fieldArg + 1, 1);
    luaL_argcheck(L, 0 <= field && field <= 63, fieldArg, "field cannot be negative");
    luaL_argcheck(L, 0 < width, fieldArg + 1, "width must be positive");
    // Compared without adding, which a huge width would take past the range.
    if (width > 64 - field) luaL_error(L, "trying to access non-existent bits");
    return {static_cast<int>(field), static_cast<int>(width)};
}

int Extract(lua_State* L) {
    const std::uint64_t bits = CheckBits(L, 1);
    const auto [field, width] = Field(L, 2);
    return PushBits(L, (bits >> field) & FieldMask<std::uint64_t>(width));
}

int Replace(lua_State* L) {
    const std::uint64_t bits = CheckBits(L, 1);
    const std::uint64_t value = CheckBits(L, 2);
    const auto [field, width] = Field(L, 3);
    const std::uint64_t mask = FieldMask<std::uint64_t>(width) << field;
    return PushBits(L, (bits & ~mask) | ((value << field) & mask));
}

int CountLeadingZeros(lua_State* L) { return Push(L, std::countl_zero(CheckBits(L, 1))); }
int CountTrailingZeros(lua_State* L) { return Push(L, std::countr_zero(CheckBits(L, 1))); }
int ByteSwap(lua_State* L) { return PushBits(L, __builtin_bswap64(CheckBits(L, 1))); }

const luaL_Reg kInteger[] = {
    {"create", Create},
    {"fromstring", FromString},
    {"tonumber", ToNumber},
    {"neg", Negate},
    {"add", Add},
    {"sub", Subtract},
    {"mul", Multiply},
    {"div", Divide},
    {"rem", Remainder},
    {"idiv", FloorDivide},
    {"mod", Modulo},
    {"udiv", Unsigned<true>},
    {"urem", Unsigned<false>},
    {"min", Extreme<false>},
    {"max", Extreme<true>},
    {"clamp", Clamp},
    {"lt", Less},
    {"le", LessEqual},
    {"gt", Greater},
    {"ge", GreaterEqual},
    {"ult", UnsignedLess},
    {"ule", UnsignedLessEqual},
    {"ugt", UnsignedGreater},
    {"uge", UnsignedGreaterEqual},
    {"band", And},
    {"bor", Or},
    {"bxor", Xor},
    {"bnot", Not},
    {"btest", Test},
    {"lshift", LeftShift},
    {"rshift", RightShift},
    {"arshift", ArithmeticRightShift},
    {"lrotate", LeftRotate},
    {"rrotate", RightRotate},
    {"extract", Extract},
    {"replace", Replace},
    {"countlz", CountLeadingZeros},
    {"countrz", CountTrailingZeros},
    {"bswap", ByteSwap},
    {nullptr, nullptr},
};

// --- the metatable -------------------------------------------------------------------

int ArithmeticError(lua_State* L, const char* operation) {
    return luaL_error(L, "attempt to perform arithmetic (%s) on %s and %s", operation, LuauTypeName(L, 1),
                      LuauTypeName(L, 2));
}

int CompareError(lua_State* L, const char* operation) {
    return luaL_error(L, "attempt to compare %s %s %s", LuauTypeName(L, 1), operation, LuauTypeName(L, 2));
}

int Equal(lua_State* L) {
    const std::int64_t* a = ToInteger(L, 1);
    const std::int64_t* b = ToInteger(L, 2);
    lua_pushboolean(L, a != nullptr && b != nullptr && *a == *b);
    return 1;
}

int ToText(lua_State* L) {
    const std::string text = std::to_string(CheckInteger(L, 1));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

const luaL_Reg kMetamethods[] = {
    {"__index", RefuseIndex},
    {"__newindex", RefuseIndex},
    {"__add", [](lua_State* L) { return ArithmeticError(L, "add"); }},
    {"__sub", [](lua_State* L) { return ArithmeticError(L, "sub"); }},
    {"__mul", [](lua_State* L) { return ArithmeticError(L, "mul"); }},
    {"__div", [](lua_State* L) { return ArithmeticError(L, "div"); }},
    {"__idiv", [](lua_State* L) { return ArithmeticError(L, "idiv"); }},
    {"__mod", [](lua_State* L) { return ArithmeticError(L, "mod"); }},
    {"__pow", [](lua_State* L) { return ArithmeticError(L, "pow"); }},
    {"__unm", [](lua_State* L) { return luaL_error(L, "attempt to perform arithmetic (unm) on integer"); }},
    {"__lt", [](lua_State* L) { return CompareError(L, "<"); }},
    {"__le", [](lua_State* L) { return CompareError(L, "<="); }},
    {"__eq", Equal},
    {"__tostring", ToText},
    {nullptr, nullptr},
};

}  // namespace

bool IntegerText(lua_State* L, int index, std::string& text) {
    const std::int64_t* value = ToInteger(L, index);
    if (value == nullptr) return false;
    text = std::to_string(*value);
    return true;
}

bool IntegerValue(lua_State* L, int index, std::int64_t& value) {
    const std::int64_t* found = ToInteger(L, index);
    if (found == nullptr) return false;
    value = *found;
    return true;
}

void OpenIntegerLibrary(lua_State* L) {
    OpenValueType(L, &cacheKey, kIntegerType, kMetamethods);
    luaL_newlib(L, kInteger);
    Push(L, INT64_MAX);
    lua_setfield(L, -2, "maxsigned");
    Push(L, INT64_MIN);
    lua_setfield(L, -2, "minsigned");
    lua_setglobal(L, kIntegerType);
}

}  // namespace vesk::script
