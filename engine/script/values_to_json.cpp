// Script values leaving the engine as JSON (lua_values.h): a run's result, a plugin main's
// result and a debugger variable. However a value is built, a conversion writes at most so
// many entries and bytes, and it walks a table's real entries instead of trusting its
// length, which for a table with gaps is any border and may be far past its entries. It only
// reads the machine (no call may raise), so it may run outside a protected call.
#include <cmath>
#include <cstdint>
#include <string>

#include <lua.hpp>

#include "engine/script/lua_values.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/sandbox.h"

namespace vesk::script {
namespace {

// The largest whole number a double holds together with every whole number below it.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

// The place a table key stands for in a list: a whole number from 1 up, else 0.
double ListPlace(lua_State* L, int keyIndex) {
    if (lua_type(L, keyIndex) != LUA_TNUMBER) return 0;
    const double key = double(lua_tonumber(L, keyIndex));
    return key >= 1 && key <= kLargestExactWhole && key == std::floor(key) ? key : 0;
}

// One conversion with its budget of entries and bytes; once a bound is passed it stops and
// every value it still gives is null.
class Conversion {
public:
    explicit Conversion(lua_State* L) : L_(L) {}

    bool Over() const { return !reason_.empty(); }
    json::Value Sentence() const { return json::Value(reason_); }

    json::Value Value(int index, int depth) {
        // A userdata's or a table's reading pushes a few values; a stack that can't grow has
        // no room for them, and its value stays null.
        if (Over() || index <= 0 || index > lua_gettop(L_) || !lua_checkstack(L_, 4) || !Take(1, 0)) {
            return json::Value();
        }
        switch (lua_type(L_, index)) {
        case LUA_TBOOLEAN: return json::Value(lua_toboolean(L_, index) != 0);
        case LUA_TNUMBER: return Number(double(lua_tonumber(L_, index)));
        case LUA_TSTRING: {
            // The whole text, zero bytes included: JSON writes them as escapes.
            size_t size = 0;
            const char* text = lua_tolstring(L_, index, &size);
            return Take(0, size) ? json::Value(std::string(text, size)) : json::Value();
        }
        case LUA_TUSERDATA: return Userdata(index);
        case LUA_TTABLE: {
            if (depth > kMaxJsonDepth) return json::Value();
            // A frozen table keeps its entries in its real table.
            PushTableContents(L_, index);
            json::Value value = Table(lua_gettop(L_), depth);
            lua_pop(L_, 1);
            return value;
        }
        default: return json::Value();
        }
    }

private:
    // Counts entries and bytes against the budget; false (and the reason set) past it.
    bool Take(std::size_t entries, std::size_t bytes) {
        if (Over()) return false;
        if (entries > kMaxJsonEntries - entries_) {
            reason_ = "a value too big to pass on (more than " + std::to_string(kMaxJsonEntries) + " entries in it)";
            return false;
        }
        if (bytes > kMaxJsonBytes - bytes_) {
            reason_ = "a value too big to pass on (more than " + std::to_string(kMaxJsonBytes >> 20) +
                      " MB of text in it)";
            return false;
        }
        entries_ += entries;
        bytes_ += bytes;
        return true;
    }

    // JSON has no infinity and no nan: they leave as null, never as a wrong number.
    static json::Value Number(double number) { return std::isfinite(number) ? json::Value(number) : json::Value(); }

    json::Value Userdata(int index) {
        std::int64_t whole = 0;
        if (IntegerValue(L_, index, whole)) {
            constexpr std::int64_t kExact = std::int64_t(1) << 53;
            if (whole >= -kExact && whole <= kExact) return json::Value(double(whole));
            return json::Value(std::to_string(whole));
        }
        float components[3];
        if (VectorComponents(L_, index, components)) {
            if (!Take(3, 0)) return json::Value();
            json::Value list = json::Value::Array();
            for (const float component : components) list.Append(Number(double(component)));
            return list;
        }
        if (luaL_testudata(L_, index, kBufferType) != nullptr) {
            const std::size_t size = lua_rawlen(L_, index);
            if (!Take(0, size)) return json::Value();
            return json::Value(std::string(static_cast<const char*>(lua_touserdata(L_, index)), size));
        }
        return json::Value();
    }

    json::Value Table(int table, int depth) {
        // The first walk counts the entries, and stops as soon as they are more than the
        // budget has left, so a table however big costs no more than the budget.
        std::size_t count = 0;
        std::size_t listKeys = 0;
        double last = 0;
        bool list = false;
        lua_pushnil(L_);
        while (lua_next(L_, table) != 0) {
            if (++count > kMaxJsonEntries - entries_) {
                lua_pop(L_, 2);
                Take(count, 0);
                return json::Value();
            }
            if (const double place = ListPlace(L_, -2); place > 0) {
                ++listKeys;
                list = list || place == 1;
                if (place > last) last = place;
            }
            lua_pop(L_, 1);
        }
        if (list) {
            // The gaps are places of the list too; each entry counts itself as it is made.
            if (last > double(kMaxJsonEntries) || !Take(std::size_t(last) - listKeys, 0)) {
                Take(kMaxJsonEntries + 1, 0);
                return json::Value();
            }
            json::Value array = json::Value::Array();
            array.Elements().resize(std::size_t(last));
            lua_pushnil(L_);
            while (lua_next(L_, table) != 0) {
                if (const double place = ListPlace(L_, -2); place > 0) {
                    array.Elements()[std::size_t(place) - 1] = Value(lua_gettop(L_), depth + 1);
                }
                lua_pop(L_, 1);
            }
            return array;
        }
        json::Value object = json::Value::Object();
        lua_pushnil(L_);
        while (lua_next(L_, table) != 0) {
            if (lua_type(L_, -2) == LUA_TSTRING) {
                size_t size = 0;
                const char* key = lua_tolstring(L_, -2, &size);
                // A table's keys are distinct, so each member is added without a search.
                if (Take(0, size)) object.Members().push_back({std::string(key, size), Value(lua_gettop(L_), depth + 1)});
            }
            lua_pop(L_, 1);
        }
        return object;
    }

    lua_State* L_;
    std::size_t entries_ = 0;
    std::size_t bytes_ = 0;
    std::string reason_;  // why the conversion stopped; empty while it goes on
};

}  // namespace

json::Value ToJson(lua_State* L, int index, int depth) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    Conversion conversion(L);
    json::Value value = conversion.Value(index, depth);
    return conversion.Over() ? conversion.Sentence() : value;
}

std::vector<json::Value> ValuesToJson(lua_State* L, int first, int last) {
    std::vector<json::Value> values;
    Conversion conversion(L);
    for (int index = first; index <= last; ++index) {
        json::Value value = conversion.Value(index, 0);
        values.push_back(conversion.Over() ? conversion.Sentence() : std::move(value));
    }
    return values;
}

}  // namespace vesk::script
