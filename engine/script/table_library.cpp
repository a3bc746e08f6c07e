// The table functions that may work long, written here instead of taken from the machine's
// own library: every loop counts its steps, so the running code's time limit reaches into
// it, and table.concat writes numbers as the dialect prints them ("1", not "1.0").
#include <climits>

#include <lua.hpp>

#include "engine/script/library_extras.h"
#include "engine/script/machine_limits.h"

namespace vesk::script {
namespace {

// The length of the table argument, as # gives it (honouring __len).
lua_Integer LengthOf(lua_State* L, int arg) {
    luaL_checktype(L, arg, LUA_TTABLE);
    return luaL_len(L, arg);
}

int TableConcat(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer last = lua_isnoneornil(L, 4) ? luaL_len(L, 1) : CheckWhole(L, 4);
    std::size_t separatorSize = 0;
    const char* separator = OptText(L, 2, "", &separatorSize);
    lua_Integer i = OptWhole(L, 3, 1);
    WorkMeter meter(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (; i <= last; ++i) {
        meter.Step();
        lua_geti(L, 1, i);
        if (!lua_isstring(L, -1)) {
            return luaL_error(L, "invalid value (at index %I) in table for 'concat'", static_cast<LUAI_UACINT>(i));
        }
        if (lua_type(L, -1) == LUA_TNUMBER) {
            PushValueText(L, -1, nullptr);
            lua_remove(L, -2);
        }
        luaL_addvalue(&buffer);
        if (i != last) luaL_addlstring(&buffer, separator, separatorSize);
        if (i == LUA_MAXINTEGER) break;
    }
    luaL_pushresult(&buffer);
    return 1;
}

int TableInsert(lua_State* L) {
    // A __len may give any length; the largest has no place after it.
    const lua_Integer length = LengthOf(L, 1);
    luaL_argcheck(L, length < LUA_MAXINTEGER, 1, "table is too long to insert into");
    const lua_Integer end = length + 1;  // the first empty place
    lua_Integer position = end;
    switch (lua_gettop(L)) {
    case 2: break;
    case 3: {
        position = CheckWhole(L, 2);
        luaL_argcheck(L, position >= 1 && position <= end, 2, "position out of bounds");
        WorkMeter meter(L);
        for (lua_Integer i = end; i > position; --i) {
            meter.Step();
            lua_geti(L, 1, i - 1);
            lua_seti(L, 1, i);
        }
        break;
    }
    default: return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, position);
    return 0;
}

int TableRemove(lua_State* L) {
    const lua_Integer size = LengthOf(L, 1);
    lua_Integer position = OptWhole(L, 2, size);
    if (position != size) {
        // Compared without adding, which the largest length would take past the range.
        luaL_argcheck(L, position >= 1 && position - 1 <= size, 2, "position out of bounds");
    }
    lua_geti(L, 1, position);
    WorkMeter meter(L);
    for (; position < size; ++position) {
        meter.Step();
        lua_geti(L, 1, position + 1);
        lua_seti(L, 1, position);
    }
    lua_pushnil(L);
    lua_seti(L, 1, position);
    return 1;
}

int TableMove(lua_State* L) {
    const lua_Integer first = CheckWhole(L, 2);
    const lua_Integer last = CheckWhole(L, 3);
    const lua_Integer to = CheckWhole(L, 4);
    const int target = lua_isnoneornil(L, 5) ? 1 : 5;
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, target, LUA_TTABLE);
    if (last >= first) {
        luaL_argcheck(L, first > 0 || last < LUA_MAXINTEGER + first, 3, "too many elements to move");
        const lua_Integer count = last - first + 1;
        luaL_argcheck(L, to <= LUA_MAXINTEGER - count + 1, 4, "destination wrap around");
        WorkMeter meter(L);
        const bool forward = to > last || to <= first || (target != 1 && !lua_compare(L, 1, target, LUA_OPEQ));
        for (lua_Integer i = 0; i < count; ++i) {
            meter.Step();
            const lua_Integer k = forward ? i : count - 1 - i;
            lua_geti(L, 1, first + k);
            lua_seti(L, target, to + k);
        }
    }
    lua_pushvalue(L, target);
    return 1;
}

// Sorting: a heap sort in place, so no order function, however inconsistent, makes it run
// past the table or take more than n log n comparisons.
struct Sorter {
    lua_State* L;
    WorkMeter* meter;
    bool hasOrder;

    // Whether t[a] sorts before t[b].
    bool Less(lua_Integer a, lua_Integer b) {
        meter->Step();
        if (hasOrder) {
            lua_pushvalue(L, 2);
            lua_geti(L, 1, a);
            lua_geti(L, 1, b);
            lua_call(L, 2, 1);
        } else {
            lua_geti(L, 1, a);
            lua_geti(L, 1, b);
            lua_pushboolean(L, lua_compare(L, -2, -1, LUA_OPLT));
            lua_remove(L, -2);
            lua_remove(L, -2);
        }
        const bool less = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return less;
    }

    void Swap(lua_Integer a, lua_Integer b) {
        lua_geti(L, 1, a);
        lua_geti(L, 1, b);
        lua_seti(L, 1, a);
        lua_seti(L, 1, b);
    }

    void SiftDown(lua_Integer root, lua_Integer count) {
        for (;;) {
            lua_Integer child = root * 2;
            if (child > count) return;
            if (child + 1 <= count && Less(child, child + 1)) ++child;
            if (!Less(root, child)) return;
            Swap(root, child);
            root = child;
        }
    }

    void Sort(lua_Integer count) {
        for (lua_Integer root = count / 2; root >= 1; --root) SiftDown(root, count);
        for (lua_Integer last = count; last > 1; --last) {
            Swap(1, last);
            SiftDown(1, last - 1);
        }
    }
};

int TableSort(lua_State* L) {
    // An order that is no function is refused whatever the table holds.
    const bool hasOrder = !lua_isnoneornil(L, 2);
    if (hasOrder) luaL_checktype(L, 2, LUA_TFUNCTION);
    const lua_Integer count = LengthOf(L, 1);
    if (count > 1) {
        luaL_argcheck(L, count < INT_MAX, 1, "array too big");
        lua_settop(L, 2);
        WorkMeter meter(L);
        Sorter sorter{L, &meter, hasOrder};
        sorter.Sort(count);
    }
    return 0;
}

}  // namespace

void AddBoundedTableFunctions(lua_State* L) {
    lua_getglobal(L, "table");
    const luaL_Reg functions[] = {
        {"concat", TableConcat}, {"insert", TableInsert}, {"remove", TableRemove},
        {"move", TableMove},     {"sort", TableSort},     {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

}  // namespace vesk::script
