/*
 * Checks how values cross between Lua and the engine's JSON, and how settings tables and numbers
 * become text. Most tests push a Lua expression, convert the value on top of the stack and compare
 * the resulting text with a table of expectations. The fixture gives each test a fresh Lua state
 * with the standard libraries, and its helpers share that state's stack. Push leaves one value
 * behind for its caller to pop, while the two helpers that return text remove what they pushed.
 * The number tests at the end need no Lua state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <lua.hpp>

#include "engine/foundation/json.h"
#include "engine/script/lua_values.h"
#include "engine/script/number_text.h"

namespace vesk::script {
namespace {

class LuaValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
    }
    void TearDown() override { lua_close(L); }

    // Pushes the value of a Lua expression.
    void Push(const std::string& expression) {
        // The `return` turns an expression into a chunk that can be loaded, so a describer such as
        // `function(v) ... end` can be pushed the same way as a table.
        const std::string chunk = "return " + expression;
        // A failed ASSERT returns from Push alone, not from the test that called it, and then the
        // error message is what stays on the stack.
        ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
    }

    std::string ExpressionToJson(const std::string& expression) {
        Push(expression);
        // The JSON text is finished before the pop, while the Lua value is still held by the
        // stack.
        const std::string text = json::ToText(ToJson(L, -1, 0));
        lua_pop(L, 1);
        return text;
    }

    // Pushes the JSON value and hands it to a Lua function that describes it.
    std::string Describe(const json::Value& value, const char* describer) {
        // The function goes on the stack before its argument, the order lua_pcall expects; the
        // call then replaces both with one result.
        Push(describer);
        PushJson(L, value);
        // EXPECT is used because an ASSERT returns without a value, which does not compile in a
        // function that returns a string.
        EXPECT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK) << lua_tostring(L, -1);
        // The text is copied into a std::string before the pop, since Lua's pointer is good just
        // as long as the value stays on the stack.
        const std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = nullptr;
};

TEST_F(LuaValuesTest, LuaValuesBecomeJson) {
    // Key 1 decides the shape in these rows: with it a table becomes a list and its named keys are
    // dropped, as in `{1, 2, x = 3}`; without it the table becomes an object of its text keys, so
    // `{[2] = 'b', x = 1}` keeps just `x`. An empty table is an object. Functions, threads and
    // userdata have no JSON form and become null, which inside a list keeps the later items at
    // their places.
    const std::pair<const char*, const char*> cases[] = {
        {"{1, 2, x = 3}", "[1,2]"},
        {"{x = 3}", "{\"x\":3}"},
        {"{}", "{}"},
        {"{1, print, 3}", "[1,null,3]"},
        {"{[1.5] = 1, [true] = 2, y = 2}", "{\"y\":2}"},
        {"print", "null"},
        {"coroutine.create(print)", "null"},
        {"io.stdout", "null"},
        {"nil", "null"},
        {"false", "false"},
        {"7 // 2", "3"},
        {"1.5", "1.5"},
        {"'a\\0b'", "\"a\\u0000b\""},
        {"{{}, {a = {}}}", "[{},{\"a\":{}}]"},
        // A list runs to its largest whole key, whatever its length says; gaps are null.
        {"{[1] = 'a', [3] = 'c'}", "[\"a\",null,\"c\"]"},
        {"{1, 2, [5] = 5}", "[1,2,null,null,5]"},
        {"{1, [2.5] = 2, [-1] = 3, [0] = 4}", "[1]"},
        {"{[2] = 'b', x = 1}", "{\"x\":1}"},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(ExpressionToJson(expression), expected);
    }
}

TEST_F(LuaValuesTest, TablesTooDeepBecomeNull) {
    // Seventeen tables below the top one: the last is too deep.
    std::string expected = "null";
    // The 17 pairs of braces are the top table and the 16 below it; the seventeenth table below is
    // the innermost null.
    for (int i = 0; i < 17; ++i) expected = "{\"n\":" + expected + "}";
    EXPECT_EQ(ExpressionToJson("(function() local t = {} local c = t for i = 1, 17 do c.n = {} c = c.n end return t end)()"),
              expected);
    // A table that holds itself would never end when written out, so the depth limit is what stops
    // it. The test checks the start and that a null closes the chain, not the exact depth.
    const std::string self = ExpressionToJson("(function() local t = {} t.me = t return t end)()");
    EXPECT_EQ(self.find("{\"me\":"), 0u);
    EXPECT_NE(self.find("null"), std::string::npos);
    // The helpers have emptied the stack, so slot 5 holds nothing and is read as null.
    EXPECT_EQ(ToJson(L, 5, 0), json::Value());  // above the top
}

// However a value is built, a conversion writes a bounded number of entries and bytes, and
// past them gives a text saying so instead of a part of the value.
TEST_F(LuaValuesTest, ValuesPastTheBoundsBecomeASentence) {
    // The rows reach the limit in different ways: a list with two values but 100,001 places,
    // tables that multiply because they hold themselves, a plain list one number too long, nine
    // texts of 1 MB sharing one string, and a single text one byte over 8 MB. The work must be
    // bounded by what would be written, not by how little the Lua value itself takes up.
    const std::string entries = "\"a value too big to pass on (more than 100000 entries in it)\"";
    const std::string bytes = "\"a value too big to pass on (more than 8 MB of text in it)\"";
    const std::pair<const char*, std::string> cases[] = {
        // A border far past the entries: keys 1, 2, 4 ... 2^50, and ... 2^26.
        {"(function() local t = {} for i = 0, 50 do t[2^i] = i end return t end)()", entries},
        {"(function() local t = {} for i = 0, 26 do t[2^i] = i end return t end)()", entries},
        {"{[1] = 1, [100001] = 2}", entries},
        // One table under three keys of itself: 3^16 tables when written out.
        {"(function() local t = {} for i = 1, 3 do t[i] = t end return t end)()", entries},
        {"(function() local t = {} for i = 1, 3 do t['k' .. i] = t end return t end)()", entries},
        {"(function() local t = {} for i = 1, 100001 do t[i] = i end return t end)()", entries},
        {"(function() local t = {} local s = ('x'):rep(2^20) for i = 1, 9 do t[i] = s end return t end)()", bytes},
        {"('x'):rep(8 * 2^20 + 1)", bytes},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(ExpressionToJson(expression), expected);
    }
    // At the bounds, everything is written: the list and its 99,999 numbers are 100,000 entries.
    Push("(function() local t = {} for i = 1, 99999 do t[i] = i end return t end)()");
    EXPECT_EQ(ToJson(L, -1).Size(), 99999u);
    lua_pop(L, 1);
}

TEST_F(LuaValuesTest, ValuesConvertedTogetherShareOneBudget) {
    Push("1");
    Push("(function() local t = {} for i = 1, 60000 do t[i] = i end return t end)()");
    // This pushes a second reference to the same table, not a copy; it still has to be paid for
    // twice, because JSON writes it out twice.
    lua_pushvalue(L, -1);
    Push("'after'");
    // The stack starts empty, so the four values sit in slots 1 to 4. Each list of 60,000 numbers
    // fits the limit of 100,000 entries alone, but the two together do not.
    const std::vector<json::Value> values = ValuesToJson(L, 1, 4);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], json::Value(1.0));
    EXPECT_EQ(values[1].Size(), 60000u);
    EXPECT_EQ(values[2], json::Value("a value too big to pass on (more than 100000 entries in it)"));
    // Once the shared budget is spent, the values after it get the sentence as well, even the
    // short text `after`.
    EXPECT_EQ(values[3], values[2]);
    lua_settop(L, 0);
}

TEST_F(LuaValuesTest, JsonValuesArriveInLua) {
    // Members are appended directly so that the object really holds `a` twice. A Lua table has
    // room for one `a`, and the later value, 2, must win.
    json::Value duplicate = json::Value::Object();
    duplicate.Members().push_back({"a", json::Value(1)});
    duplicate.Members().push_back({"a", json::Value(2)});
    json::Value list = json::Value::Array();
    // The null in the middle leaves a hole at `v[2]`; the `true` must stay at `v[3]` and not move
    // down.
    list.Append(json::Value("x"));
    list.Append(json::Value());
    list.Append(json::Value(true));
    const char* kind = "function(v) return type(v) .. ' ' .. tostring(v) end";
    EXPECT_EQ(Describe(json::Value(), kind), "nil nil");
    EXPECT_EQ(Describe(json::Value(false), kind), "boolean false");
    // Every number arrives as a double, as scripts' numbers all are.
    EXPECT_EQ(Describe(json::Value(3), "function(v) return math.type(v) .. ' ' .. v end"), "float 3.0");
    EXPECT_EQ(Describe(json::Value(2.5), "function(v) return math.type(v) .. ' ' .. v end"), "float 2.5");
    EXPECT_EQ(Describe(json::Value(1e300), "function(v) return math.type(v) end"), "float");
    EXPECT_EQ(Describe(json::Value(std::string("a\0b", 3)), "function(v) return tostring(#v) end"), "3");
    EXPECT_EQ(Describe(duplicate, "function(v) return tostring(v.a == 2) end"), "true");
    EXPECT_EQ(Describe(list, "function(v) return #v .. ' ' .. v[1] .. ' ' .. tostring(v[2]) .. ' ' .. tostring(v[3]) end"),
              "3 x nil true");
}

TEST_F(LuaValuesTest, JsonRoundTripsThroughLua) {
    // An empty array comes back as an empty object, a null at an array's end is lost and
    // members come back in the table's own order: Lua tables keep none of that.
    const char* texts[] = {"[1,2.5,\"x\",{},{\"a\":[true,null,false]}]", "{\"k\":{\"n\":-4}}", "-0.125", "\"\""};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        json::Value value;
        ASSERT_TRUE(json::Parse(text, value).ok);
        PushJson(L, value);
        // Numbers pass through Lua as doubles, so the 1 becomes 1.0 there and must still be
        // written as `1`. Comparing with the parsed value's own text keeps the input's spelling
        // out of it.
        EXPECT_EQ(json::ToText(ToJson(L, -1, 0)), json::ToText(value));
        lua_pop(L, 1);
    }
}

TEST_F(LuaValuesTest, SettingsTablesBecomeSettingTexts) {
    struct Case {
        const char* table;
        const char* name;
        const char* text;
    };
    // A number very close to a whole one is written as that whole number, so 2.0000000001 gives
    // `2`. Other fractions get up to 17 significant digits, which is why 0.1 reads
    // `0.10000000000000001`, unlike NumberText's `0.1`. Whole numbers are written out at 1e15 but
    // with an exponent at 1e17, and the sign of NaN is dropped.
    const Case cases[] = {
        {"{n = 2.0000000001}", "n", "2"},
        {"{n = 0.1}", "n", "0.10000000000000001"},
        {"{n = 1e15}", "n", "1000000000000000"},
        {"{n = 1e17}", "n", "1e+17"},
        {"{n = -3}", "n", "-3"},
        {"{n = 3.5}", "n", "3.5"},
        {"{n = 0/0}", "n", "nan"},
        {"{n = -(0/0)}", "n", "nan"},
        {"{n = -1/0}", "n", "-inf"},
        {"{flag = true}", "flag", "true"},
        {"{flag = false}", "flag", "false"},
        {"{s = 'a b'}", "s", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Push(c.table);
        cmd::SettingTexts settings;
        std::string error;
        ASSERT_TRUE(ReadSettingsTable(L, -1, settings, error)) << error;
        EXPECT_EQ(settings.size(), 1u);
        EXPECT_EQ(settings[c.name], c.text);
        lua_pop(L, 1);
    }
}

TEST_F(LuaValuesTest, SettingsTablesThatCannotBeReadSayWhy) {
    // The messages are compared in full because they are meant for whoever wrote the script. In
    // the last row the two texts alone are exactly 4 MB, 2^22 bytes, and their names add two bytes
    // more.
    const std::pair<const char*, const char*> cases[] = {
        {"{3}", "settings need names: write {x = 3}, not {3}"},
        {"{x = {}}", "setting `x` should be a number, a boolean or a string, not a table"},
        {"{x = print}", "setting `x` should be a number, a boolean or a string, not a function"},
        {"5", "settings should be a table, like {x = 3, z = 4}"},
        {"'x=3'", "settings should be a table, like {x = 3, z = 4}"},
        // Past the bounds, refused before anything is copied.
        {"(function() local t = {} for i = 1, 1001 do t['k' .. i] = i end return t end)()",
         "a settings table holds at most 1000 settings"},
        {"{a = ('x'):rep(2^21), b = ('y'):rep(2^21)}", "settings hold at most 4 MB of text"},
    };
    for (const auto& [table, message] : cases) {
        SCOPED_TRACE(table);
        Push(table);
        // Walking a table keeps a key and a value on the stack, so a reader that gives up halfway
        // must take them off again; the height is compared after each refusal.
        const int top = lua_gettop(L);
        cmd::SettingTexts settings;
        std::string error;
        EXPECT_FALSE(ReadSettingsTable(L, -1, settings, error));
        EXPECT_EQ(error, message);
        EXPECT_EQ(lua_gettop(L), top);
        lua_pop(L, 1);
    }
    cmd::SettingTexts none;
    std::string error;
    // Settings may be left out: a nil, and slot 10, which is beyond the top of the stack, both
    // succeed with no settings.
    lua_pushnil(L);
    EXPECT_TRUE(ReadSettingsTable(L, -1, none, error));
    EXPECT_TRUE(ReadSettingsTable(L, 10, none, error));
    EXPECT_TRUE(none.empty());
}

TEST(NumberText, ReadsBackAsTheSameNumber) {
    // The texts are the shortest that read back exactly, so a third needs 16 digits and 0.1 just
    // one. Fifteen whole digits are still written plainly, as in 123456789012345, while 1e15 and
    // 0.00001 switch to an exponent.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {3, "3"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {123456789012345, "123456789012345"},
        {1e15, "1e+15"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1.0 / 0.0, "inf"},
        {-1.0 / 0.0, "-inf"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(NumberText(value), text);
        // strtod reads `inf` and `-inf` too, so the infinities can go through the same check.
        EXPECT_EQ(std::strtod(NumberText(value).c_str(), nullptr), value);
    }
    // NaN stands outside the table because it is not equal to itself and the comparison above
    // would fail.
    EXPECT_EQ(NumberText(std::nan("")), "nan");
}

}  // namespace
}  // namespace vesk::script
