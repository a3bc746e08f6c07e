// Hostile scripts against the machine's limits: every one is stopped by its time limit or
// the memory cap with the engine's message at its line, and the machine runs the next
// script normally. The limits are set low so the test stays quick.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

#include "engine/script/bounded_text.h"
#include "engine/script/tests/script_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes its allocator hands out now.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vesk::script::testing {
namespace {

constexpr double kLimit = 0.1;
// How far past its limit a stopped script may have run: generous, since the tests run under
// sanitizers on a shared machine where a thread may wait seconds for its turn; a script the
// limit doesn't reach runs for minutes.
constexpr double kOverrun = 10;
constexpr char kTimeLimit[] =
    "took too long and was stopped (the time limit keeps the game responsive; use qz.wait to spread work out)";

struct Hostile {
    const char* name;
    const char* script;
    const char* message;
    int line;
    double seconds = kLimit;  // scripts that must meet the memory cap get longer
    std::size_t megabytes = 16;  // the machine's memory cap while it runs
};

class ScriptLimitsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        engine.memoryLimit = std::size_t(16) << 20;
    }

    void ExpectTheMachineStillWorks() {
        const RunResult next = Run("local t = {}\nfor i = 1, 100 do t[i] = i end\nreturn #t + 1", "next");
        ASSERT_TRUE(next.ok) << next.message;
        EXPECT_EQ(next.value.AsNumber(), 101);
    }
};

TEST_F(ScriptLimitsTest, HostileScriptsStopWithTheEnginesMessageAtTheirLine) {
    const Hostile cases[] = {
        {"endless loop", "local n = 0\nwhile true do n = n + 1 end", kTimeLimit, 2},
        {"pathological pattern", "local s = ('a'):rep(200)\nreturn string.find(s, ('a-'):rep(12) .. 'b')", kTimeLimit,
         2},
        {"pathological gsub", "local s = ('a'):rep(300)\nreturn s:gsub(('a?'):rep(40) .. ('a'):rep(40), '')",
         kTimeLimit, 2},
        {"pattern in a pcall loop",
         "local s = ('a'):rep(200)\nwhile true do pcall(string.match, s, ('a-'):rep(12) .. 'b') end", kTimeLimit, 2},
        {"string doubling", "local s = 'x'\nfor i = 1, 64 do s = s .. s end", kOutOfMemoryMessage, 2, 5},
        {"doubling in an interpolated text", "local s = 'x'\nfor i = 1, 64 do s = `{s}{s}` end", kOutOfMemoryMessage,
         2, 5},
        {"string.rep bomb", "local n = 1e12\nreturn ('x'):rep(n)", kOutOfMemoryMessage, 2, 5},
        {"string.rep with a separator", "local n = 1e9\nreturn ('x'):rep(n, ', ')", kOutOfMemoryMessage, 2, 5},
        {"table.create bomb", "local n = 2^26\nreturn table.create(n, true)", kOutOfMemoryMessage, 2, 5},
        {"table.concat of an endless list",
         "local t = setmetatable({}, {__index = rawlen})\nreturn table.concat(t, '', 1, 1e15)", kTimeLimit, 2},
        {"table.move of an endless range", "local t = {}\ntable.move(t, 1, 1e15, 2)", kTimeLimit, 2},
        {"table growth", "local t = {}\nwhile true do table.insert(t, 1, #t) end", kTimeLimit, 2},
        {"deep recursion", "local function f(n) return 1 + f(n + 1) end\nreturn f(1)", kOutOfMemoryMessage, 1, 10},
        {"sort with a slow comparator",
         "local t = table.create(20000, 1) table.sort(t, function(a, b) for j = 1, 1000 do end return a > b end)",
         kTimeLimit, 1},
        {"text grown in a table",
         "local t = {}\nwhile true do t[#t + 1] = ('y'):rep(1e5) .. #t end", kOutOfMemoryMessage, 2, 5},
        {"buffer past the cap", "local small = buffer.create(2^20)\nlocal big = buffer.create(64 * 2^20)",
         kOutOfMemoryMessage, 2, 5},
        {"buffers grown in a table", "local t = {}\nwhile true do t[#t + 1] = buffer.create(2^20) end",
         kOutOfMemoryMessage, 2, 5},
        {"vectors grown in a table", "local t = {}\nwhile true do t[#t + 1] = vector.create(#t, 0, 0) end",
         kOutOfMemoryMessage, 2, 5},
        {"frozen copies grown in a table",
         "local t, keep = table.create(1e4, 1), {}\nwhile true do keep[#keep + 1] = table.freeze(table.clone(t)) end",
         kOutOfMemoryMessage, 2, 5},
        {"tasks spawned until the cap", "local n = 1e7\nfor i = 1, n do qz.spawn(print) end", kOutOfMemoryMessage, 2,
         10},
        {"handlers added until the cap", "local n = 1e7\nfor i = 1, n do qz.on('frame', print) end",
         kOutOfMemoryMessage, 2, 10},
        {"200,000 handlers then an error", "for i = 1, 200000 do qz.on('frame', print) end\nerror('many')", "many", 2,
         10, 64},
        {"200,000 tasks then an error", "for i = 1, 200000 do qz.spawn(print) end\nerror('many')", "many", 2, 10, 512},
        {"40 endless stop handlers",
         "for i = 1, 40 do qz.on('stop', function() print('stopping') while true do end end) end\nerror('stop me')",
         "stop me", 2},
        {"a 100 MB print", "print(('p'):rep(1e8))\nerror('printed')", "printed", 2, 5, 256},
        {"a 50 MB error", "local s = ('z'):rep(5e7)\nerror(s)", "zzz", 2, 5, 256},
        // Host work the hook can't see between instructions is refused before it starts.
        {"full collections over a large heap",
         "local keep = {}\nfor i = 1, 1e5 do keep[i] = {} end\nwhile true do collectgarbage() end",
         "collectgarbage must be called with 'count'", 3, 5, 64},
        {"a long date format", "local f = ('%c'):rep(2e6)\nwhile true do os.date(f) end",
         "os.date's format is 4000000 bytes long; it may be at most 1024", 2, 5, 64},
        {"%.3s of a long text", "local s = ('x'):rep(500)\nerror('[' .. string.format('%.3s', s) .. ']')", "[xxx]",
         2},
        // Names over the bound are refused before any work on them: no copy, no search.
        {"a 100 MB name looked up", "local s = ('n'):rep(1e8)\nreturn qz[s]",
         "a name looked up in a command group is 100000000 bytes long; it may be at most 256", 2, 5, 512},
        {"a 100 MB name in a group", "local s = ('n'):rep(1e8)\nreturn qz.game[s]",
         "a name looked up in a command group is 100000000 bytes long; it may be at most 256", 2, 5, 512},
        {"a 100 MB command id", "local s = ('n'):rep(1e8)\nreturn qz.run(s)",
         "a command's id is 100000000 bytes long; it may be at most 256", 2, 5, 512},
        {"a 100 MB event name", "local s = ('n'):rep(1e8)\nqz.on(s, print)",
         "an event's name is 100000000 bytes long; it may be at most 256", 2, 5, 512},
        {"a 100 MB group name listed", "local s = ('n'):rep(1e8)\nqz.commands(s)",
         "a group's name is 100000000 bytes long; it may be at most 256", 2, 5, 512},
        // The "stop" handler's ten lookups are refused at once; its loop then meets the one
        // budget of the owner's stop.
        {"a 100 MB name looked up by a stop handler",
         "qz.on('stop', function() local s = ('n'):rep(1e8) for i = 1, 10 do pcall(function() return qz[s] end) end "
         "while true do end end)\nerror('stop me')",
         "stop me", 2, 5, 512},
        // Settings tables past their bounds are refused before a setting is copied.
        {"a command given 160,000 settings", "local t = {}\nfor i = 1, 160000 do t['k' .. i] = i end\nqz.run('game.line', t)",
         "game.line: a settings table holds at most 1000 settings", 3, 5, 64},
        {"a command function given 160,000 settings",
         "local t = {}\nfor i = 1, 160000 do t['k' .. i] = i end\nqz.game.line(t)",
         "game.line: a settings table holds at most 1000 settings", 3, 5, 64},
        // A length at the end of the range leaves table.remove a long walk, never an overflow.
        {"table.remove under the largest length",
         "local t = setmetatable({}, {__len = function() return '9223372036854775807' end})\ntable.remove(t, 1)",
         kTimeLimit, 2},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        engine.memoryLimit = c.megabytes << 20;
        // The whole of the run, the owner's stop included, on the thread's own clock.
        const double started = ThreadSeconds();
        const RunResult result = Run(c.script, "hostile", c.seconds);
        EXPECT_LT(ThreadSeconds() - started, c.seconds + kOverrun);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message.substr(0, 200) << " at " << result.line;
        EXPECT_LE(result.message.size(), kMaxMessageBytes);
        EXPECT_EQ(result.line, c.line) << result.message.substr(0, 200);
        EXPECT_LT(result.seconds, c.seconds + kOverrun);
        EXPECT_FALSE(engine.HasRunning());
        // Every printed line is kept within its bound, and one budget covers all the owner's
        // "stop" handlers: the first spends it and the rest are not called.
        for (const std::string& line : printed) EXPECT_LE(line.size(), kMaxMessageBytes);
        EXPECT_LE(printed.size(), 1u);
        engine.memoryLimit = std::size_t(16) << 20;
        ExpectTheMachineStillWorks();
    }
}

// Tables whose written-out form would be huge: a border far past the entries, and one table
// under three keys of itself (3^16 tables when written out). Leaving the engine, as a run's
// value or a handler's results, each becomes a sentence at once, with no error.
TEST_F(ScriptLimitsTest, HugeValuesLeaveTheEngineAsASentence) {
    const std::pair<const char*, const char*> cases[] = {
        {"keys 1, 2, 4 ... 2^50", "local t = {} for i = 0, 50 do t[2^i] = i end"},
        {"keys 1, 2, 4 ... 2^26", "local t = {} for i = 0, 26 do t[2^i] = i end"},
        {"a table under three keys of itself", "local t = {} for i = 1, 3 do t[i] = t end"},
    };
    for (const auto& [name, table] : cases) {
        SCOPED_TRACE(name);
        const RunResult run = Run(std::string(table) + "\nreturn t");
        ASSERT_TRUE(run.ok) << run.message;
        EXPECT_EQ(run.value, json::Value("a value too big to pass on (more than 100000 entries in it)"));
        EXPECT_LT(run.seconds, kOverrun);
        // A handler returning it twice: the event isn't taken and nothing fails.
        ASSERT_TRUE(Run(std::string("qz.on('start', function() ") + table + " return t, t end)", "handler").ok);
        EXPECT_FALSE(engine.Fire("start", {json::Value(1)}));
        EXPECT_TRUE(errors.empty()) << errors.front();
        engine.StopOwner("script:handler");
        ExpectTheMachineStillWorks();
    }
}

TEST_F(ScriptLimitsTest, WorkThatIsLargeButHarmlessStillRuns) {
    const std::pair<const char*, const char*> cases[] = {
        {"return #(''):rep(1e15)", "0"},
        {"return #(''):rep(1e15, '')", "0"},
        {"return #('ab'):rep(1000, '-')", "2999"},
        {"local t = {5, 3, 9, 1}\ntable.sort(t)\nreturn table.concat(t, ' ')", "\"1 3 5 9\""},
        {"local t = {'b', 'c', 'a'}\ntable.sort(t, function(x, y) return x > y end)\nreturn table.concat(t)",
         "\"cba\""},
        {"local t = {1, 2, 3}\ntable.insert(t, 1, 0)\ntable.insert(t, 9)\nreturn table.concat(t, ',')",
         "\"0,1,2,3,9\""},
        {"local t = {1, 2, 3}\nlocal x = table.remove(t, 1)\nreturn x .. ':' .. table.concat(t, ',')", "\"1:2,3\""},
        {"return table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')", "\"1,1,2,3\""},
        {"return (string.find('hello world', 'o w'))", "5"},
        {"return ('key = value'):match('(%w+)%s*=%s*(%w+)')", "\"value\""},
        {"return ('f(a(b)c)'):match('%b()')", "\"(a(b)c)\""},
        {"return (('THE (quick) fox'):find('%f[%a]%a+', 5))", "6"},
        {"return select(2, ('abc'):gsub('%w', '%0%0'))", "3"},
        {"return (('hello world'):gsub('(%w+)', '<%1>'))", "\"<hello> <world>\""},
        {"return (('x = 1'):gsub('%d', {['1'] = 'one'}))", "\"x = one\""},
        {"local n = 0\nfor a, b in ('k1=v1, k2=v2'):gmatch('(%w+)=(%w+)') do n = n + 1 end\nreturn n", "2"},
        {"return ('  trim  '):match('^%s*(.-)%s*$')", "\"trim\""},
        {"return ('abc'):find('b', 1, true)", "2"},
        {"return (('aaa'):gsub('', '-'))", "\"-a-a-a-\""},
        {"return string.format('%5.1f|%-3d|%x|%q', 3.14159, 7, 255, 'a\\nb')", "\"  3.1|7  |ff|\\\"a\\\\\\nb\\\"\""},
    };
    for (const auto& [script, value] : cases) {
        SCOPED_TRACE(script);
        const RunResult result = Run(script, "t", 5);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(json::ToText(result.value), value);
    }
}

TEST_F(ScriptLimitsTest, PatternMistakesAreReportedAtTheScriptsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"local s = 'x'\nreturn s:find('%')", "malformed pattern (ends with '%')"},
        {"local s = 'x'\nreturn s:find('[a')", "malformed pattern (missing ']')"},
        {"local s = 'x'\nreturn s:match('(x')", "unfinished capture"},
        {"local s = 'x'\nreturn s:match('x)')", "invalid pattern capture"},
        {"local s = 'x'\nreturn s:match('%1')", "invalid capture index %1"},
        {"local s = 'x'\nreturn s:gsub('x', '%2')", "invalid capture index %2"},
        {"local s = 'x'\nreturn s:gsub('x', '%y')", "invalid use of '%' in replacement string"},
        {"local s = 'x'\nreturn s:find('%f')", "missing '[' after '%f' in pattern"},
        {"local s = 'x'\nreturn s:find('%b')", "malformed pattern (missing arguments to '%b')"},
        {"local s = ('x'):rep(40)\nreturn s:find(('(x)'):rep(40))", "too many captures"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        const RunResult result = Run(script);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(result.line, 2);
    }
}

// The heap's bytes in use, as the allocator counts them.
std::size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Lookups that fail at the memory cap raise past the host's code: whatever it made for the
// message is gone before, so the host holds what it held (and LeakSanitizer finds nothing).
TEST_F(ScriptLimitsTest, LookupsFailingAtTheCapLeaveNothingBehind) {
    const std::pair<const char*, const char*> cases[] = {
        {"local s = ('n'):rep(4e6)", "qz[s]"},
        {"local s = ('n'):rep(4e6)", "qz.game[s]"},
        {"", "qz.nosuchgroup"},
        {"local g = qz.game", "g.nosuchcommand"},
    };
    // A small cap keeps the collections the failures cause quick.
    engine.memoryLimit = std::size_t(8) << 20;
    // What the process holds outside the machine.
    const auto hostBytes = [this] { return HeapBytes() - engine.MemoryUsed(); };
    for (const auto& [setup, lookup] : cases) {
        SCOPED_TRACE(lookup);
        const std::string script = std::string(setup) + "\nlocal function look() return " + lookup +
                                   " end\nlocal keep, failed = nil, 0\n"
                                   "pcall(function() while true do keep = {keep} end end)\n"
                                   "for i = 1, 200 do if not pcall(look) then failed = failed + 1 end end\n"
                                   "keep = nil\nreturn failed";
        Run(script, "warm", 5);
        const std::size_t before = hostBytes();
        const RunResult result = Run(script, "cap", 5);
        const std::size_t after = hostBytes();
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.value.AsNumber(), 200);
        EXPECT_LT(after, before + (std::size_t(1) << 20));
        ExpectTheMachineStillWorks();
    }
}

TEST_F(ScriptLimitsTest, AnEndlessFrameHandlerIsStoppedAndReported) {
    ASSERT_TRUE(Run("qz.on('frame', function()\n  while true do end\nend)", "spin").ok);
    ASSERT_TRUE(engine.HasRunning());
    Frames(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string("script:spin on \"frame\": line 2: ") + kTimeLimit);
    EXPECT_FALSE(engine.HasRunning());
    ExpectTheMachineStillWorks();
}

// A "frame" handler that asks for full collections over a large heap every frame is refused
// at its first, so the frame keeps its time.
TEST_F(ScriptLimitsTest, AFrameHandlerIsRefusedHostWorkTheLimitCantSee) {
    ASSERT_TRUE(Run("local keep = {}\nfor i = 1, 1e5 do keep[i] = {} end\n"
                    "qz.on('frame', function()\n  for i = 1, 150 do collectgarbage() end\nend)",
                    "heap")
                    .ok);
    Frames(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "script:heap on \"frame\": line 4: collectgarbage must be called with 'count'");
    ExpectTheMachineStillWorks();
}

// The limits are kept on the engine's clock: one that runs a second ahead at every look stops
// a loop of a few thousand steps under a three-second limit, and the run's time is read on it.
TEST_F(ScriptLimitsTest, TheLimitIsKeptOnTheEnginesClock) {
    double now = 0;
    engine.limitClock = [&now] { return now += 1; };
    const RunResult quick = Run("return 1", "quick", 3);
    ASSERT_TRUE(quick.ok) << quick.message;
    EXPECT_EQ(quick.seconds, 1);
    const RunResult loop = Run("local n = 0\nfor i = 1, 20000 do n = n + i end\nreturn n", "loop", 3);
    EXPECT_FALSE(loop.ok);
    EXPECT_TRUE(loop.timedOut);
    EXPECT_EQ(loop.line, 2);
    engine.limitClock = ThreadSeconds;
    ExpectTheMachineStillWorks();
}

// Long single calls of the library functions ask the clock between their steps, so the time
// limit stops them even when the function they call back is not script code.
TEST_F(ScriptLimitsTest, LongLibraryCallsAskTheClockBetweenTheirSteps) {
    // print, with no hook to print to, is a callback that returns nothing and runs no script
    // code, so only the library's own checks can stop the loops below.
    engine.printHook = nullptr;
    // Once the script runs qz.test.tick, each reading of this clock is a second later, so
    // the first check after it finds the limit gone.
    bool ticking = false;
    double now = 0;
    engine.limitClock = [&] { return ticking ? now += 1 : now; };
    registry.Add(Make("test.tick", [&](const cmd::Args&) {
        ticking = true;
        return cmd::Result::Ok("ticking");
    }));
    const std::pair<const char*, const char*> cases[] = {
        {"foreachi", "local t = table.create(20000, 1)\nqz.test.tick()\ntable.foreachi(t, print)"},
        {"foreach", "local t = table.create(20000, 1)\nqz.test.tick()\ntable.foreach(t, print)"},
        {"freeze", "local t = table.create(20000, 1)\nqz.test.tick()\ntable.freeze(t)"},
        {"clone", "local t = table.create(20000, 1)\nqz.test.tick()\ntable.clone(t)"},
        {"buffer fill", "local b = buffer.create(2^20)\nqz.test.tick()\nbuffer.fill(b, 0, 1)"},
        {"buffer copy", "local b = buffer.create(2^20)\nqz.test.tick()\nbuffer.copy(b, 0, b)"},
        // Functions kept from Lua's libraries: a walk through a long text, a long list handed back.
        {"utf8.len", "local s = ('x'):rep(2^20)\nqz.test.tick()\nutf8.len(s)"},
        {"utf8.codepoint", "local s = ('x'):rep(2^20)\nqz.test.tick()\nutf8.codepoint(s, 1, 100)"},
        {"unpack", "local t = table.create(20000, 1)\nqz.test.tick()\ntable.unpack(t)"},
        // Copies of a long text.
        {"string.sub", "local s = ('x'):rep(2^20)\nqz.test.tick()\nlocal t = s:sub(2)"},
        {"string.byte", "local s = ('x'):rep(2^16)\nqz.test.tick()\nstring.byte(s, 1, -1)"},
        {"tonumber", "local s = ('1'):rep(2^20)\nqz.test.tick()\ntonumber(s)"},
        {"string.format", "local s = ('x'):rep(2^20)\nqz.test.tick()\nlocal t = ('%s|%q'):format(s, 'q')"},
        // Joins of long texts, by .. and by interpolation.
        {"..", "local s = ('x'):rep(2^20)\nqz.test.tick()\nlocal t = s .. s"},
        {"..=", "local s = ('x'):rep(2^20)\nqz.test.tick()\ns ..= 1"},
        {"interpolation", "local s = ('x'):rep(2^20)\nqz.test.tick()\nlocal t = `{s}{s}`"},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        ticking = false;
        now = 0;
        const RunResult result = Run(script, "long", 0.5);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.timedOut);
        EXPECT_EQ(result.line, 3) << result.message;
    }
    engine.limitClock = ThreadSeconds;
    ExpectTheMachineStillWorks();
}

TEST_F(ScriptLimitsTest, APluginsCodeMayAddOnlyItsOwnShareOfMemory) {
    engine.memoryLimit = std::size_t(64) << 20;
    engine.pluginMemoryLimit = std::size_t(4) << 20;
    const int environment = engine.NewEnvironment();
    ASSERT_NE(environment, 0);
    const RunResult plugin = engine.RunPluginMain(environment, "local keep = {}\nkeep[1] = ('p'):rep(6e6)",
                                                  "greedy/main.luau", "plugin:greedy", kLimit);
    EXPECT_FALSE(plugin.ok);
    EXPECT_EQ(plugin.message, kOutOfMemoryMessage);
    EXPECT_EQ(plugin.line, 2);
    engine.ReleaseRef(environment);
    // A script may use the machine's larger share.
    const RunResult script = Run("local keep = ('s'):rep(6e6)\nreturn #keep");
    ASSERT_TRUE(script.ok) << script.message;
    EXPECT_EQ(script.value.AsNumber(), 6e6);
}

}  // namespace
}  // namespace vesk::script::testing
