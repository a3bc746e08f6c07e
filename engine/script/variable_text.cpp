#include "engine/script/variable_text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <lua.hpp>

#include "engine/foundation/json.h"
#include "engine/script/lua_values.h"
#include "engine/script/number_text.h"
#include "engine/script/sandbox.h"

namespace vesk::script {
namespace {

// The most table entries one text visits, however few of them show.
constexpr std::size_t kMaxEntries = 4096;

class Walk {
public:
    Walk(lua_State* L, std::size_t most) : L_(L), most_(most) {}

    // Whether the text is already longer than it may be, or the walk has seen enough.
    bool Done() const { return out_.size() > most_ || entries_ >= kMaxEntries; }

    void Value(int index, int depth) {
        if (Done()) return;
        switch (lua_type(L_, index)) {
        case LUA_TBOOLEAN: out_ += lua_toboolean(L_, index) ? "true" : "false"; break;
        case LUA_TNUMBER: Number(double(lua_tonumber(L_, index))); break;
        case LUA_TSTRING: {
            std::size_t size = 0;
            const char* text = lua_tolstring(L_, index, &size);
            // Escapes only lengthen a text, so the bytes that can still show are enough.
            const std::size_t room = most_ + 1 - std::min(out_.size(), most_);
            json::WriteString(out_, std::string_view(text, std::min(size, room)));
            break;
        }
        case LUA_TTABLE: Table(index, depth); break;
        default: out_ += "null"; break;
        }
    }

    std::string Take() {
        if (out_.size() > most_) out_ = out_.substr(0, most_ - 3) + "...";
        return std::move(out_);
    }

private:
    void Number(double value) {
        if (std::isfinite(value)) {
            json::Write(out_, json::Value(value));
        } else {
            out_ += NumberText(value);
        }
    }

    void Table(int index, int depth) {
        if (depth > kMaxJsonDepth || !lua_checkstack(L_, 4)) {
            out_ += "null";
            return;
        }
        PushTableContents(L_, index);
        const int table = lua_gettop(L_);
        const lua_Unsigned length = lua_rawlen(L_, table);
        if (length > 0) {
            out_ += '[';
            for (lua_Unsigned i = 1; i <= length && !Done(); ++i) {
                ++entries_;
                if (i > 1) out_ += ',';
                lua_rawgeti(L_, table, lua_Integer(i));
                Value(lua_gettop(L_), depth + 1);
                lua_pop(L_, 1);
            }
            out_ += ']';
        } else {
            out_ += '{';
            bool first = true;
            lua_pushnil(L_);
            while (!Done() && lua_next(L_, table) != 0) {
                ++entries_;
                if (lua_type(L_, -2) == LUA_TSTRING) {
                    if (!first) out_ += ',';
                    first = false;
                    Value(lua_gettop(L_) - 1, depth + 1);
                    out_ += ':';
                    Value(lua_gettop(L_), depth + 1);
                }
                lua_pop(L_, 1);
            }
            // A walk stopped early leaves its key on the stack.
            lua_settop(L_, table);
            out_ += '}';
        }
        lua_pop(L_, 1);
        // Entries the walk did not reach are marked once, as a cut text is.
        if (entries_ >= kMaxEntries && !marked_ && out_.size() <= most_) {
            out_ += "...";
            marked_ = true;
        }
    }

    lua_State* L_;
    std::size_t most_;
    std::size_t entries_ = 0;
    bool marked_ = false;
    std::string out_;
};

}  // namespace

std::string VariableText(lua_State* L, int index, std::size_t most) {
    const int top = lua_gettop(L);
    Walk walk(L, std::max<std::size_t>(most, 3));
    walk.Value(lua_absindex(L, index), 0);
    lua_settop(L, top);
    return walk.Take();
}

}  // namespace vesk::script
