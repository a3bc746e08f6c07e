// Lowered scripts are loaded into a real Lua 5.4 state and run: each must give the
// result Luau gives, and a failure must name the line the author wrote it on.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "engine/script/luau/lower.h"

namespace vesk::script::luau {
namespace {

// A state with the standard libraries and a tostring that shows whole numbers as Luau
// does, as the script engine installs it.
class LuaRun {
public:
    // The libraries must be opened before the setup chunk runs, since that chunk reads tostring,
    // math.floor and string.format. The original tostring is kept in a local, so the replacement
    // can fall back on it instead of calling itself.
    LuaRun() {
        L_ = luaL_newstate();
        luaL_openlibs(L_);
        // Lua 5.4 prints the float 2.0 as "2.0" where Luau prints "2", so whole values go through
        // '%d'. The range test keeps infinity out: it equals its own floor, but '%d' cannot format
        // it, so it falls to raw and gives "inf".
        const char* setup =
            "local raw = tostring; tostring = function(v) if type(v) == 'number' and v == math.floor(v) and "
            "v > -1e15 and v < 1e15 then return string.format('%d', v) end return raw(v) end";
        luaL_dostring(L_, setup);
    }
    ~LuaRun() { lua_close(L_); }

    // Runs the lowered text; on success the first result through tostring, else the error.
    bool Run(const std::string& lua, std::string& out) {
        if (luaL_loadbufferx(L_, lua.data(), lua.size(), "=t", "t") != LUA_OK) {
            out = lua_tostring(L_, -1);
            return false;
        }
        // Exactly one result is asked for, so a script that returns nothing yields nil and one
        // that returns several keeps the first.
        if (lua_pcall(L_, 0, 1, 0) != LUA_OK) {
            out = lua_tostring(L_, -1);
            return false;
        }
        // The function has to lie below its argument for lua_call, but the result is already on
        // the stack. tostring is therefore pushed on top and then moved under it.
        lua_getglobal(L_, "tostring");
        lua_insert(L_, -2);
        lua_call(L_, 1, 1);
        // The assignment copies the characters into out, so the text outlives the Lua state that
        // owns the string.
        out = lua_tostring(L_, -1);
        return true;
    }

private:
    // Created in the constructor and closed in the destructor. Run leaves its last value on this
    // stack and scripts may set globals, so the tests make a new LuaRun for each script.
    lua_State* L_;
};

// One Luau script and the text its first result must turn into. The result is compared after
// tostring, so numbers, booleans and nil are written as strings here too.
struct RunCase {
    const char* name;
    const char* source;
    const char* expected;
};

// Many cases pin a point where Luau and plain Lua 5.4 differ. 10 / 2 must join as "5", where Lua's
// own .. gives "5.0". 7 // 0 must be inf, where Lua integers raise an error. Four factors of
// 1000000 make 1e24, which 64-bit integers would wrap. The __concat case fixes the grouping from
// the right: 'b' .. 1 is "b1", v .. "b1" is "V", and 'a' .. "V" is "aV"; grouping from the left
// would end in "Vb1".
const RunCase kRunCases[] = {
    {"compound arithmetic", "local x = 5 x += 3 x -= 1 x *= 2 x /= 7 return x", "2"},
    {"compound floor and modulo", "local x = 7 x //= 2 local y = 7 y %= 3 return x .. ',' .. y", "3,1"},
    {"compound power", "local x = 3 x ^= 2 return x", "9"},
    {"compound join with a number", "local s = 'a' s ..= 'b' s ..= 1 return s", "ab1"},
    {"compound target evaluated once",
     "local n = 0 local t = {5} local function k() n += 1 return 1 end t[k()] += 10 return t[1] .. '/' .. n", "15/1"},
    {"compound on a field path", "local t = {a = {v = 1}} t.a.v += 2 t.a['v'] *= 5 return t.a.v", "15"},
    {"compound on a global", "g = 1 g += 41 return g", "42"},
    {"continue in while", "local i, s = 0, 0 while i < 6 do i += 1 if i % 2 == 0 then continue end s += i end return s",
     "9"},
    {"continue before a local in for",
     "local s = 0 for i = 1, 10 do if i % 2 == 0 then continue end local sq = i * i s += sq end return s", "165"},
    {"continue in nested loops",
     "local s = 0 for i = 1, 3 do for j = 1, 3 do if j == 2 then continue end s += j end if i == 2 then continue end "
     "s += 100 end return s",
     "212"},
    {"continue in repeat", "local i, s = 0, 0 repeat i += 1 if i == 2 then continue end s += i until i >= 4 return s",
     "8"},
    {"continue in repeat before a local",
     "local i, s = 0, 0 repeat i += 1 if i == 2 then continue end local d = i * 10 s += d until i >= 3 return s", "40"},
    {"repeat condition sees the body's locals", "local i = 0 repeat local done = i >= 2 i += 1 until done return i",
     "3"},
    {"return as the last statement of a loop with continue",
     "local function f() for i = 1, 5 do if i < 3 then continue end return i end end return f()", "3"},
    {"iterate a table", "local t = {10, 20, 30} local s = 0 for _, v in t do s += v end return s", "60"},
    {"iterate a table's keys", "local t = {a = 1, b = 2} local s = 0 for k in t do s += t[k] end return s", "3"},
    {"iterate with pairs still works", "local s = 0 for k, v in pairs({a = 1, b = 2}) do s += v end return s", "3"},
    {"iterate through __iter",
     "local t = setmetatable({}, {__iter = function() local i = 0 return function() i += 1 if i <= 3 then return i end "
     "end end}) local s = 0 for v in t do s += v end return s",
     "6"},
    {"if expression", "local a = 5 return if a > 3 then 'big' else 'small'", "big"},
    {"if expression evaluates one branch",
     "local x = nil local r = if x == nil then nil else error('boom') return tostring(r)", "nil"},
    {"if expression with elseif",
     "local function f(n) return if n < 0 then 'neg' elseif n == 0 then 'zero' else 'pos' end return f(-1) .. f(0) .. "
     "f(2)",
     "negzeropos"},
    {"if expression false branch value",
     "local function f(b) return if b then false else true end return tostring(f(true)) .. tostring(f(false))",
     "falsetrue"},
    {"if expression reads varargs",
     "local function f(...) return if select('#', ...) > 1 then select(2, ...) else false end return f(1, 'two')",
     "two"},
    {"interpolated text", "local x = 3 return `x = {x}, half = {x / 2}, {'q'}`", "x = 3, half = 1.5, q"},
    {"interpolated text with escapes", "return `a\\{b\\}\\``", "a{b}`"},
    {"nested interpolated texts", "return `{`{1 + 1}`}!`", "2!"},
    {"interpolated text as a call argument", "local function id(s) return s end return id`plain`", "plain"},
    {"type declarations and annotations removed",
     "type P = {x: number} export type Q<T> = {T} local function add<T>(a: number, b: number): number return a + b end "
     "local v: number = add(1, 2) :: number return v",
     "3"},
    {"function types and optionals removed",
     "local s: string? = nil local f: (number) -> string = function(n: number): string return tostring(n) end "
     "local u: {[string]: number | boolean} = {} return f(4)",
     "4"},
    {"method definitions", "local o = {n = 2} function o:get(k: number): number return self.n * k end return o:get(5)",
     "10"},
    {"products never wrap around", "local big = 1000000 * 1000000 * 1000000 * 1000000 return big > 1e23", "true"},
    {"floor division by zero", "return 7 // 0", "inf"},
    {"number spellings", "return 1_000 + 0x10 + 0b101 + 0XfF", "1276"},
    {"join with a computed number", "return 'n=' .. 10 / 2", "n=5"},
    {"string methods", "return ('ab'):rep(2)", "abab"},
    {"goto is an ordinary name", "local goto = 2 local t = {goto = 3} return goto + t.goto", "5"},
    {"continue is an ordinary name outside a loop", "local continue = 1 continue = continue + 1 return continue", "2"},
    {"long strings keep their text", "local s = [[\nab\ncd]] return #s", "5"},
    {"operators keep their priority", "return 2 + 3 * 4 ^ 2 / 8 - -1 .. ''", "9"},
    {"comparison chains", "return not (1 < 2) == false", "true"},
    {"power is right-associative", "return 2 ^ 3 ^ 2", "512"},
    {"unary minus binds looser than power", "return -2 ^ 2", "-4"},
    {"power of a negative exponent", "return 2 ^ -1", "0.5"},
    {"grouping kept", "return (2 + 3) * 4 .. ',' .. 10 - (3 - 2) .. ',' .. 10 - 3 - 2", "20,9,5"},
    {"not binds tighter than comparison", "return not nil == true", "true"},
    {"joins and arithmetic", "return 1 + 2 .. 3 * 4", "312"},
    {"a join chain with a __concat value",
     "local v = setmetatable({}, {__concat = function(a, b) return 'V' end}) return 'a' .. v .. 'b' .. 1", "aV"},
    {"a join chain of constants and values", "local x = 2 return 'a' .. 'b' .. x .. 'c' .. 'd'", "ab2cd"},
    {"left-associative products", "return 7 // 2 * 2 % 5", "1"},
    {"and or chains", "local a, b = nil, 0 return a and 1 or b and 2 or 3", "2"},
};

TEST(LowerLuau, LoweredScriptsRunToLuausResult) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        const LowerResult lowered = LowerLuau(c.source, "t");
        // A refused script has no text to run, so the assertion leaves the whole test here, and
        // the trace names the case that stopped it.
        ASSERT_TRUE(lowered.ok) << lowered.error << " at " << lowered.line << ":" << lowered.column;
        LuaRun lua;
        std::string out;
        // A failed run does not stop the loop: out then holds Lua's error, which the message shows
        // beside the lowered text.
        EXPECT_TRUE(lua.Run(lowered.lua, out)) << out << "\n" << lowered.lua;
        EXPECT_EQ(out, c.expected) << lowered.lua;
    }
}

// A script that must fail while running, paired with how its error text must begin.
struct LineCase {
    const char* name;
    const char* source;
    const char* expected;  // the start of the error message
};

const LineCase kLineCases[] = {
    {"plain statements", "local a = 1\nlocal b = nil\nlocal c = b.x", "t:3: attempt to index a nil value"},
    {"after a generalised loop", "for _, v in {1} do\n  v += 1\nend\nlocal q = nil\nq()", "t:5:"},
    {"inside a multi-line if expression",
     "local x = nil\nlocal y = if x\n  then 1\n  else x.field\nreturn y", "t:4: attempt to index a nil value"},
    {"after an interpolated text", "local s = `a {1}\\\n`\nlocal q = nil\nq()", "t:4:"},
    {"after a long string", "local s = [[\n\n\n]]\nerror('here')", "t:5: here"},
    {"in a loop after continue", "for i = 1, 3 do\n  if i < 3 then continue end\n  local t = nil\n  t.x = 1\nend",
     "t:4:"},
    {"in a compound assignment", "local t = {}\n\nt.a.b += 1", "t:3:"},
    {"joining nil names the line", "local s = 'x'\nlocal n = nil\nreturn s .. n",
     "t:3: attempt to concatenate string with nil"},
    {"returning a join keeps the line", "local function f(a)\n  return 'x' .. a\nend\nreturn f({})",
     "t:2: attempt to concatenate string with table"},
    {"after type declarations", "type T = {\n  a: number,\n  b: string\n}\nlocal z = nil\nz()", "t:6:"},
};

TEST(LowerLuau, RuntimeErrorsNameTheAuthorsLine) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        const LowerResult lowered = LowerLuau(c.source, "t");
        ASSERT_TRUE(lowered.ok) << lowered.error;
        LuaRun lua;
        std::string out;
        EXPECT_FALSE(lua.Run(lowered.lua, out));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rest of the message, such as variable names Lua adds, is left free.
        EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out << "\n" << lowered.lua;
    }
}

TEST(LowerLuau, EveryStatementKeepsItsLine) {
    // Each line records its own number through the debug library: a lowered line that
    // moved would record the wrong one.
    const char* source =
        "local seen = {}\n"
        "local function mark() seen[#seen + 1] = debug.getinfo(2, 'l').currentline end\n"
        "mark()\n"
        "local x = if seen then 1 else 2 mark()\n"
        "x += 1 mark()\n"
        "local s = `{x}\\\n"
        "` mark()\n"
        "for _ in {1} do mark() continue end\n"
        "repeat mark() until true\n"
        "type T = number\n"
        "mark()\n"
        "local out = '' for _, v in seen do out ..= v .. ' ' end return out";
    const LowerResult lowered = LowerLuau(source, "t");
    ASSERT_TRUE(lowered.ok) << lowered.error;
    LuaRun lua;
    std::string out;
    ASSERT_TRUE(lua.Run(lowered.lua, out)) << out;
    // The script adds a space after each number, hence the one at the end.
    EXPECT_EQ(out, "3 4 5 7 8 9 11 ");
}

// Lua's parser recurses for nested parentheses and for each right-associative .. and gives up at
// about 200 levels, so 900 operators carried over naively could fail to load.
TEST(LowerLuau, LongOperatorChainsStayWithinLuasNesting) {
    std::string sum = "return 0";
    std::string either = "local t = false return nil";
    std::string joined = "local n = 1 return ''";
    for (int i = 0; i < 900; ++i) {
        sum += " + 1";
        either += " or t";
        joined += " .. n";
    }
    // The chain starts with nil and t is false, so 'last' is reached only if evaluation passes
    // through the whole chain.
    either += " or 'last'";
    // Joins of 100 and 101 operands sit on either side of where a join is split.
    std::string joined100 = "local n = 1 return ''", joined101 = "local n = 1 return ''";
    // The empty string counts as an operand: with 99 times n that makes 100 operands and a result
    // of 99 ones.
    for (int i = 0; i < 99; ++i) joined100 += " .. n";
    joined101 = joined100 + " .. n";
    // The element type is deduced from the first entry, so that one spells out its pair type and
    // the other brace lists convert to it.
    for (const auto& [source, expected] :
         {std::pair<std::string, std::string>{sum, "900"}, {either, "last"}, {joined, std::string(900, '1')},
          {joined100, std::string(99, '1')}, {joined101, std::string(100, '1')}}) {
        const LowerResult lowered = LowerLuau(source, "t");
        ASSERT_TRUE(lowered.ok) << lowered.error;
        LuaRun lua;
        std::string out;
        EXPECT_TRUE(lua.Run(lowered.lua, out)) << out;
        EXPECT_EQ(out, expected);
    }
}

// Whatever the front end accepts must load in Lua: deep nesting is refused with a syntax
// error before Lua's own, smaller, limits are reached.
TEST(LowerLuau, AcceptedNestingAlwaysLoads) {
    // A source is open repeated depth times, middle once, then close repeated depth times: "(",
    // "1", ")" at depth 10 gives ten brackets on each side of the 1.
    struct Shape {
        const char* open;
        const char* middle;
        const char* close;
    };
    const Shape shapes[] = {
        {"(", "1", ")"},
        {"do ", "", "end "},
        {"function() return ", "1", " end"},
        {"if a then f() else ", "1", ""},
        {"f(if a then f() else ", "1", ")"},
        {"{", "1", "}"},
        {"-", "1", ""},
        {"while a do ", "", "end "},
        {"f(function() local x = if a then 1 else ", "2", " end)"},
    };
    for (const Shape& shape : shapes) {
        // The depths run from plainly shallow to beyond Lua's limits, with steps between, so that
        // the point where refusal starts is approached from both sides.
        for (int depth : {10, 25, 40, 60, 90, 150, 250}) {
            std::string source = "x = ";
            // do and while open statements, which cannot follow "x = ", so these shapes drop the
            // assignment.
            if (std::string(shape.open).rfind("do", 0) == 0 || std::string(shape.open).rfind("while", 0) == 0)
                source.clear();
            for (int i = 0; i < depth; ++i) source += shape.open;
            source += shape.middle;
            for (int i = 0; i < depth; ++i) source += shape.close;
            const LowerResult lowered = LowerLuau(source, "t");
            // Refusal is a valid outcome at any depth; the rule concerns accepted text alone.
            if (!lowered.ok) continue;
            // The text is compiled but not run, so the state needs no libraries and the names a
            // and f need no values.
            lua_State* L = luaL_newstate();
            const int status = luaL_loadbufferx(L, lowered.lua.data(), lowered.lua.size(), "=t", "t");
            // The message is built only when the check fails, and then the top of the stack holds
            // Lua's error text.
            EXPECT_EQ(status, LUA_OK) << shape.open << " x" << depth << ": " << lua_tostring(L, -1);
            lua_close(L);
        }
    }
}

// Precompiled Lua chunks begin with the escape byte 0x1b, so another first byte marks the output
// as source text.
TEST(LowerLuau, LoadsAsTextOnly) {
    const LowerResult lowered = LowerLuau("return 1", "t");
    ASSERT_TRUE(lowered.ok);
    EXPECT_NE(lowered.lua[0], '\x1b');
}

struct RefusedCase {
    const char* name;
    const char* source;
    int line;
    int column;
    const char* message;
};

const RefusedCase kRefused[] = {
    {"unfinished block", "if x then\n  y()\n", 3, 0, "Expected 'end' (to close 'if' at line 1), got <eof>"},
    {"repeat condition jumped over",
     "repeat\n  if a then continue end\n  local d = 1\nuntil d", 4, 6,
     "Local d used as the repeat loop condition is undefined because continue statement on line 2 jumps over it"},
    {"continue outside a loop", "continue", 1, 0, "continue statement must be inside a loop"},
};

TEST(LowerLuau, RefusedTextsGiveTheFirstErrorAndItsPosition) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        const LowerResult lowered = LowerLuau(c.source, "t");
        EXPECT_FALSE(lowered.ok);
        // The message is compared whole, unlike the runtime errors above, where a matching start
        // is enough.
        EXPECT_EQ(lowered.error, c.message);
        EXPECT_EQ(lowered.line, c.line);
        EXPECT_EQ(lowered.column, c.column);
        // A refusal must leave no partial Lua text behind that a caller could load by mistake.
        EXPECT_TRUE(lowered.lua.empty());
    }
}

}  // namespace
}  // namespace vesk::script::luau
