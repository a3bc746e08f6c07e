// Where Lua and Luau differ at the edges, scripts meet Luau's behaviour: each row is a
// one-line script and what it prints (a failed run adds "error: " and its message).
#include <gtest/gtest.h>

#include <string>

#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {
namespace {

class LuauEdgesTest : public ScriptTest {
protected:
    // Runs one script and joins its printed lines with newlines; a failure adds its message as a
    // last line. Output printed before an error is therefore kept, and a row can check both what a
    // script printed and how it ended.
    std::string Output(const std::string& script) {
        // The rows of a test share one fixture, so lines left over from the row before would be
        // counted as this script's output.
        printed.clear();
        const RunResult result = Run(script, "edge", 5);
        std::string out;
        for (const std::string& line : printed) out += (out.empty() ? "" : "\n") + line;
        if (!result.ok) out += (out.empty() ? "" : "\n") + std::string("error: ") + result.message;
        return out;
    }
};

TEST_F(LuauEdgesTest, EachScriptPrintsWhatLuauPrints) {
    // Many rows would fail or differ in plain Lua 5.4. A loop with step 0 raises an error there,
    // but here it runs until its `break`. `__eq` is used when both sides have the same function,
    // even in two separate metatables; with two different functions, or a right side without a
    // metatable, the tables are unequal. Rounding keeps the sign of zero, so `math.floor(-0.0)`
    // prints `-0`. The loop from 1 to 7 by 2 adds 1, 3, 5 and 7 to give 16.
    const std::pair<const char*, const char*> cases[] = {
        // Numeric loops.
        {"for i = 1, 3, 0 do break end print('ran')", "ran"},
        {"local c = 0 for i = 1, 0/0 do c += 1 end print(c)", "0"},
        {"local c = 0 for i = 3, 1, -1 do c += i end print(c)", "6"},
        {"local s = 0 local step = 2 for i = 1, 7, step do s += i end print(s)", "16"},
        // Texts.
        {"print(`a \\ b`)", "a  b"},
        {"print(string.byte('hi', -3))", ""},
        {"print(string.byte('hi', -2, -1))", "104\t105"},
        {"print(string.format('%q', '\\0\\r'))", "\"\\000\\r\""},
        {"print(string.format('%u', 1))", "1"},
        {"print(pcall(string.format, '%#*', 'x'))", "false\tinvalid conversion '%#*' to 'format'"},
        {"print(pcall(string.format, '%-120s', 'x'))", "false\tinvalid conversion '%-120s' to 'format'"},
        {"print(string.format('%.3s', ('x'):rep(200)))", "xxx"},
        {"print(('a\\0b'):find('%z'))", "2\t2"},
        {"print(('a\\0b'):find('%Z+'))", "1\t1"},
        // Numbers.
        {"print(tonumber('nan') ~= tonumber('nan'), tonumber('inf'), tonumber('-inf'))", "true\tinf\t-inf"},
        {"print(tonumber('nanx'), tonumber('10', 2), tonumber(' 12 '))", "nil\t2\t12"},
        {"print(math.max('1', 2), math.min('1', 2), math.max(3, 1.5))", "2\t1\t3"},
        {"print(math.floor(-0.0), math.ceil(-0.5), math.floor(2.5), math.ceil(2.5))", "-0\t-0\t2\t3"},
        // Tables, utf8 and metatables.
        {"print(pcall(table.sort, {}, 42))",
         "false\tbad argument #2 to 'table.sort' (function expected, got number)"},
        {"for _, c in utf8.codes('in\\x80valid') do end", "error: invalid UTF-8 code"},
        {"local n = 0 for _, c in utf8.codes('h\\u{e9}!') do n += 1 end print(n)", "3"},
        // A position past the text ends the walk; nothing outside the text is read.
        {"local f, s = utf8.codes('abc') print(f(s, 2^40))", ""},
        {"local f, s = utf8.codes('abc') print(f(s, 3))", ""},
        {"local f, s = utf8.codes('abc') print(f(s, 1))", "2\t98"},
        {"local f, t = ipairs({}) print(f(t, '9223372036854775807'))", ""},
        {"print(pcall(utf8.char, 0x110000))", "false\tbad argument #1 to 'utf8.char' (value out of range)"},
        {"print(utf8.char(0x10FFFF) == '\\u{10FFFF}')", "true"},
        {"print(tostring(setmetatable({}, {__tostring = function() return 42 end})))",
         "error: '__tostring' must return a string"},
        {"print(setmetatable({}, {__tostring = function() return 'box' end}))", "box"},
        {"print(_VERSION)", "Luau"},
        {"local function e() return true end local f = function() return true end "
         "print(setmetatable({}, {__eq = e}) == setmetatable({}, {__eq = f}))",
         "false"},
        {"local function e() return true end print(setmetatable({}, {__eq = e}) == setmetatable({}, {__eq = e}))",
         "true"},
        {"local m = {__eq = function() return true end} print(setmetatable({}, m) == setmetatable({}, m), "
         "setmetatable({}, m) == {})",
         "true\tfalse"},
        // setmetatable leaves the metatable's __eq as it was, and an __eq set afterwards
        // counts only when both sides have it.
        {"local f = function() return true end local m = {__eq = f} setmetatable({}, m) print(m.__eq == f, rawget(m, '__eq') == f)",
         "true\ttrue"},
        {"local m = {} local a, b = setmetatable({}, m), setmetatable({}, {}) m.__eq = function() return true end "
         "print(a == b, b == a, a == setmetatable({}, m))",
         "false\tfalse\ttrue"},
        {"local v = vector.create(0/0, 1, 2) local t = {v} print(t[1] == v, v ~= t[1])", "false\ttrue"},
        // Error texts in Luau's words, at the script's line.
        {"for k in 42 do end", "error: attempt to iterate over a number value"},
        {"math.abs()", "error: missing argument #1 to 'abs'"},
        {"utf8.codepoint('abc', 5)", "error: bad argument #3 to 'codepoint' (out of range)"},
        {"local t = {}\nt.x = math.max({}, 2)", "error: bad argument #1 to 'max' (number expected, got table)"},
        // Values leaving the engine.
        {"print(1/0, -1/0)", "inf\t-inf"},
    };
    // Each script is its own trace, so a failing row shows the Lua text that caused it, and the
    // rows after it still run.
    for (const auto& [script, output] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Output(script), output);
    }
}

// Numbers are doubles, as in Luau, wherever they come from: products of counts and times
// don't wrap around, and a count divided by zero is infinite rather than an error (Lua's
// integers would raise "attempt to perform 'n//0'").
TEST_F(LuauEdgesTest, CountsAndMeasuresAreDoublesAsInLuau) {
    // Dividing by zero with `// 0` tells the two kinds of number apart: a positive double gives
    // `inf`, while an integer raises an error. A zero gives `nan` instead, as for the byte read
    // from a new buffer. The products are chosen to pass 2^63: 3037000500 squared is
    // 9223372037000250000, just above the largest integer, 9223372036854775807, and 2^40 times
    // 2^40 would wrap to 0. Keys handed back to `next` must still be found as doubles, so `next(t,
    // 1.0)` goes on to key 2.
    const std::pair<const char*, const char*> cases[] = {
        // Products that wrap around as integers.
        {"print(bit32.bnot(0) * bit32.bnot(0) == 4294967295 * 4294967295)", "true"},
        {"print(os.time() * os.time() * os.time() > 0)", "true"},
        {"print(math.floor(2^40) * math.floor(2^40) == 2^80, math.ceil(2^40) * 2^40 == 2^80)", "true\ttrue"},
        {"print(('3037000500' * '3037000500') == 3037000500 * 3037000500, -'5' // 0)", "true\t-inf"},
        {"local n = #('x'):rep(3e6) print(n * n * n == 2.7e19)", "true"},
        // Counts divided by zero.
        {"print(#'abc' % #'', #'abc' // #'', #{1, 2} // 0)", "nan\tinf\tinf"},
        {"print(select('#', 1, 2) // 0, table.pack(1, 2).n // 0)", "inf\tinf"},
        {"print(('abc'):len() // 0, string.byte('a') // 0, ('abc'):find('b') // 0, ('x'):match('()') // 0)",
         "inf\tinf\tinf\tinf"},
        {"print(select(2, ('aa'):gsub('a', 'b')) // 0, table.find({4}, 4) // 0, rawlen({1}) // 0)", "inf\tinf\tinf"},
        {"print(utf8.len('abc') // 0, utf8.codepoint('a') // 0, utf8.offset('abc', 2) // 0)", "inf\tinf\tinf"},
        {"for _, c in utf8.codes('a') do print(c // 0) end", "inf"},
        {"print(tonumber('7') // 0, tonumber('ff', 16) // 0, math.max(2, 1) // 0, math.random(3, 3) // 0)",
         "inf\tinf\tinf\tinf"},
        {"print(os.date('*t', 0).year // 0, debug.info(1, 'l') // 0, bit32.band(5, 3) // 0)", "inf\tinf\tinf"},
        {"print(buffer.len(buffer.create(2)) // 0, buffer.readu8(buffer.create(2), 0) // 0)", "inf\tnan"},
        // Keys and positions handed out by the walks.
        {"print(next({7}) // 0)", "inf"},
        {"for k in pairs({5}) do print(k // 0) end", "inf"},
        {"for i in ipairs({5}) do print(i // 0) end", "inf"},
        {"for k in {5} do print(k // 0) end", "inf"},
        {"table.foreach({5}, function(k) print(k // 0) end)", "inf"},
        {"local t = {4, 5, 6} local n = 0 for k, v in next, t do n += v end print(n)", "15"},
        {"local t = {1, 2, 3} print(next(t, 1.0) // 0, next(t, 2) // 0)", "inf\tinf"},
        // Numbers from the engine.
        {"print(qz.info.game().score // 0, qz.spawn(print) // 0)", "inf\tinf"},
        // math.random as Luau has it.
        {"math.random(0)", "error: bad argument #1 to 'random' (interval is empty)"},
        {"math.random(3, 2)", "error: bad argument #2 to 'random' (interval is empty)"},
        {"math.random(1, 2^40)", "error: bad argument #2 to 'random' (interval is too large)"},
        {"local r = math.random(5) print(r >= 1 and r <= 5 and r == math.floor(r), math.random() < 1)", "true\ttrue"},
    };
    for (const auto& [script, output] : cases) {
        SCOPED_TRACE(script);
        // A function that still returns a Lua integer shows up here as an error text in place of
        // `inf`, so a library function added later can be covered by one more `// 0` row.
        EXPECT_EQ(Output(script), output);
    }
}

TEST_F(LuauEdgesTest, ErrorsInsideLibraryFunctionsNameTheCallersLine) {
    const std::pair<const char*, int> cases[] = {
        {"local a = 1\nlocal b = math.max({}, 2)", 2},
        {"local a = 1\n\nlocal b = ('x'):rep()", 3},
        {"local a = 1\nprint(setmetatable({}, {__tostring = function() return {} end}))", 2},
    };
    for (const auto& [script, line] : cases) {
        SCOPED_TRACE(script);
        const RunResult result = Run(script, "edge", 5);
        EXPECT_FALSE(result.ok);
        // The line is checked as a field of its own, and the message is shown if it is wrong.
        EXPECT_EQ(result.line, line) << result.message;
    }
}

TEST_F(LuauEdgesTest, InfinityAndNanLeaveTheEngineAsNull) {
    // JSON has no way to write these three values. The run itself must still succeed, since a
    // result that cannot be written is not an error in the script.
    for (const char* script : {"return 1/0", "return 0/0", "return -1/0"}) {
        SCOPED_TRACE(script);
        const RunResult result = Run(script);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_TRUE(result.value.IsNull()) << json::ToText(result.value);
    }
    // Inside a list the infinity turns into null in place, so the 2 stays the third item and is
    // not moved up.
    const RunResult list = Run("return {1, 1/0, 2}");
    ASSERT_TRUE(list.ok) << list.message;
    EXPECT_EQ(json::ToText(list.value), "[1,null,2]");
}

}  // namespace
}  // namespace vesk::script::testing
