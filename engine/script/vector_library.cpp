// Luau's vector: three single-precision components x, y and z, with component-wise arithmetic,
// equality and the vector library. A vector is a small full userdata (so the memory cap counts
// it). Vectors with the same components are one object (interned_values.h), so they are
// equal, raw-equal and the same table key, as Luau's vector values are.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <lua.hpp>

#include "engine/script/interned_values.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/number_text.h"

namespace vesk::script {
namespace {

using Vector = std::array<float, 3>;
static_assert(sizeof(Vector) == 3 * sizeof(float));

char cacheKey;  // registry key of the weak-valued table: component bytes -> vector

const Vector* ToVector(lua_State* L, int index) {
    return static_cast<const Vector*>(luaL_testudata(L, index, kVectorType));
}

Vector CheckVector(lua_State* L, int arg) {
    return *static_cast<const Vector*>(luaL_checkudata(L, arg, kVectorType));
}

template <typename F>
Vector Map(const Vector& v, F f) {
    return {f(v[0]), f(v[1]), f(v[2])};
}

void PushVector(lua_State* L, const Vector& given) {
    // A vector with a NaN component is equal to nothing, not even itself: it stays apart.
    if (std::isnan(given[0]) || std::isnan(given[1]) || std::isnan(given[2])) {
        PushApart(L, kVectorType, given.data(), sizeof(Vector));
        return;
    }
    // -0 and 0 are equal components, so their vectors must be one value (one table key):
    // the zero kept is the positive one.
    const Vector v = Map(given, [](float c) { return c == 0.0f ? 0.0f : c; });
    PushInterned(L, &cacheKey, kVectorType, v.data(), sizeof(Vector));
}

template <typename F>
Vector Zip(const Vector& a, const Vector& b, F f) {
    return {f(a[0], b[0]), f(a[1], b[1]), f(a[2], b[2])};
}

float Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Sign(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }

int Push(lua_State* L, const Vector& v) {
    PushVector(L, v);
    return 1;
}

int PushNumber(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

// --- the library -----------------------------------------------------------------------

int Create(lua_State* L) {
    // z is 0 only when it is left out: an explicit nil is refused.
    const int count = lua_gettop(L);
    const double x = luaL_checknumber(L, 1);
    const double y = luaL_checknumber(L, 2);
    const double z = count >= 3 ? luaL_checknumber(L, 3) : 0.0;
    return Push(L, {float(x), float(y), float(z)});
}

int Magnitude(lua_State* L) {
    const Vector v = CheckVector(L, 1);
    return PushNumber(L, std::sqrt(Dot(v, v)));
}

// A zero vector has no direction: its components come out NaN.
int Normalize(lua_State* L) {
    const Vector v = CheckVector(L, 1);
    const float inverse = 1.0f / std::sqrt(Dot(v, v));
    return Push(L, Map(v, [inverse](float c) { return c * inverse; }));
}

int CrossProduct(lua_State* L) { return Push(L, Cross(CheckVector(L, 1), CheckVector(L, 2))); }
int DotProduct(lua_State* L) { return PushNumber(L, Dot(CheckVector(L, 1), CheckVector(L, 2))); }

// The angle from a to b in radians; with an axis, negative when the turn is clockwise
// about it.
int Angle(lua_State* L) {
    const Vector a = CheckVector(L, 1);
    const Vector b = CheckVector(L, 2);
    const Vector cross = Cross(a, b);
    const double sine = std::sqrt(double(Dot(cross, cross)));
    double angle = std::atan2(sine, double(Dot(a, b)));
    if (!lua_isnoneornil(L, 3) && Dot(cross, CheckVector(L, 3)) < 0.0f) angle = -angle;
    return PushNumber(L, angle);
}

int Floor(lua_State* L) { return Push(L, Map(CheckVector(L, 1), [](float c) { return std::floor(c); })); }
int Ceil(lua_State* L) { return Push(L, Map(CheckVector(L, 1), [](float c) { return std::ceil(c); })); }
int Abs(lua_State* L) { return Push(L, Map(CheckVector(L, 1), [](float c) { return std::fabs(c); })); }
int SignOf(lua_State* L) { return Push(L, Map(CheckVector(L, 1), Sign)); }

int Clamp(lua_State* L) {
    const Vector v = CheckVector(L, 1);
    const Vector low = CheckVector(L, 2);
    const Vector high = CheckVector(L, 3);
    luaL_argcheck(L, low[0] <= high[0], 3, "max.x must be greater than or equal to min.x");
    luaL_argcheck(L, low[1] <= high[1], 3, "max.y must be greater than or equal to min.y");
    luaL_argcheck(L, low[2] <= high[2], 3, "max.z must be greater than or equal to min.z");
    const Vector raised = Zip(v, low, [](float c, float l) { return c < l ? l : c; });
    return Push(L, Zip(raised, high, [](float c, float h) { return c > h ? h : c; }));
}

template <bool kLargest>
int Extreme(lua_State* L) {
    const int count = lua_gettop(L);
    Vector result = CheckVector(L, 1);
    for (int i = 2; i <= count; ++i) {
        result = Zip(result, CheckVector(L, i), [](float r, float c) { return (kLargest ? c > r : c < r) ? c : r; });
    }
    return Push(L, result);
}

int Lerp(lua_State* L) {
    const Vector a = CheckVector(L, 1);
    const Vector b = CheckVector(L, 2);
    const float t = float(luaL_checknumber(L, 3));
    if (t == 1.0f) return Push(L, b);
    return Push(L, Zip(a, b, [t](float x, float y) { return x + (y - x) * t; }));
}

const luaL_Reg kVector[] = {
    {"create", Create}, {"magnitude", Magnitude}, {"normalize", Normalize}, {"cross", CrossProduct},
    {"dot", DotProduct}, {"angle", Angle},       {"floor", Floor},         {"ceil", Ceil},
    {"abs", Abs},       {"sign", SignOf},        {"clamp", Clamp},         {"max", Extreme<true>},
    {"min", Extreme<false>}, {"lerp", Lerp},     {nullptr, nullptr},
};

// --- the metatable -------------------------------------------------------------------

// x, y and z, in either case.
int Index(lua_State* L) {
    const Vector v = CheckVector(L, 1);
    std::size_t size = 0;
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &size) : "";
    const int component = size == 1 ? ((name[0] | ' ') - 'x') : -1;
    if (component >= 0 && component < 3) return PushNumber(L, v[std::size_t(component)]);
    return RefuseIndex(L);
}

int ArithmeticError(lua_State* L, const char* operation) {
    return luaL_error(L, "attempt to perform arithmetic (%s) on %s and %s", operation, LuauTypeName(L, 1),
                      LuauTypeName(L, 2));
}

// The operand at the index as a vector: a vector itself or, where allowed, a number spread
// over all three components.
bool Operand(lua_State* L, int index, bool numberAllowed, Vector& out) {
    if (const Vector* v = ToVector(L, index)) {
        out = *v;
        return true;
    }
    // Only a number: a numeric text is refused, as Luau refuses it.
    if (!numberAllowed || lua_type(L, index) != LUA_TNUMBER) return false;
    const float n = float(lua_tonumber(L, index));
    out = {n, n, n};
    return true;
}

// vector op vector, and with scale set also vector op number and number op vector.
template <typename F>
int Arithmetic(lua_State* L, const char* operation, bool scale, F f) {
    Vector a{}, b{};
    if (!Operand(L, 1, scale, a) || !Operand(L, 2, scale, b)) return ArithmeticError(L, operation);
    return Push(L, Zip(a, b, f));
}

int Add(lua_State* L) { return Arithmetic(L, "add", false, [](float a, float b) { return a + b; }); }
int Subtract(lua_State* L) { return Arithmetic(L, "sub", false, [](float a, float b) { return a - b; }); }
int Multiply(lua_State* L) { return Arithmetic(L, "mul", true, [](float a, float b) { return a * b; }); }
int Divide(lua_State* L) { return Arithmetic(L, "div", true, [](float a, float b) { return a / b; }); }
int FloorDivide(lua_State* L) {
    return Arithmetic(L, "idiv", true, [](float a, float b) { return std::floor(a / b); });
}
int Modulo(lua_State* L) { return ArithmeticError(L, "mod"); }
int Power(lua_State* L) { return ArithmeticError(L, "pow"); }
int Negate(lua_State* L) { return Push(L, Map(CheckVector(L, 1), [](float c) { return -c; })); }

int Equal(lua_State* L) {
    const Vector* a = ToVector(L, 1);
    const Vector* b = ToVector(L, 2);
    lua_pushboolean(L, a != nullptr && b != nullptr && (*a)[0] == (*b)[0] && (*a)[1] == (*b)[1] && (*a)[2] == (*b)[2]);
    return 1;
}

int CompareError(lua_State* L, const char* operation) {
    return luaL_error(L, "attempt to compare %s %s %s", LuauTypeName(L, 1), operation, LuauTypeName(L, 2));
}
int LessThan(lua_State* L) { return CompareError(L, "<"); }
int LessEqual(lua_State* L) { return CompareError(L, "<="); }

int ToText(lua_State* L) {
    std::string text;
    VectorText(L, 1, text);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

const luaL_Reg kMetamethods[] = {
    {"__index", Index},   {"__newindex", RefuseIndex}, {"__add", Add},         {"__sub", Subtract},
    {"__mul", Multiply},  {"__div", Divide},        {"__idiv", FloorDivide}, {"__mod", Modulo},
    {"__pow", Power},     {"__unm", Negate},        {"__eq", Equal},        {"__lt", LessThan},
    {"__le", LessEqual},  {"__tostring", ToText},   {nullptr, nullptr},
};

}  // namespace

bool IsNanVector(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA) return false;
    const Vector* v = ToVector(L, index);
    return v != nullptr && (std::isnan((*v)[0]) || std::isnan((*v)[1]) || std::isnan((*v)[2]));
}

bool VectorText(lua_State* L, int index, std::string& text) {
    const Vector* v = ToVector(L, index);
    if (v == nullptr) return false;
    text = NumberText((*v)[0]) + ", " + NumberText((*v)[1]) + ", " + NumberText((*v)[2]);
    return true;
}

bool VectorComponents(lua_State* L, int index, float (&components)[3]) {
    const Vector* v = ToVector(L, index);
    if (v == nullptr) return false;
    std::copy(v->begin(), v->end(), components);
    return true;
}

void OpenVectorLibrary(lua_State* L) {
    OpenValueType(L, &cacheKey, kVectorType, kMetamethods);
    luaL_newlib(L, kVector);
    PushVector(L, {0.0f, 0.0f, 0.0f});
    lua_setfield(L, -2, "zero");
    PushVector(L, {1.0f, 1.0f, 1.0f});
    lua_setfield(L, -2, "one");
    lua_setglobal(L, kVectorType);
}

}  // namespace vesk::script
