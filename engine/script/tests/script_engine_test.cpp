/*
 * Checks the script engine from the outside, by running short scripts on the fixture's started
 * engine and comparing the results, the printed lines and the owners left running. Scripts run
 * under the name "t" unless a test says otherwise, which makes their owner "script:t"; handlers
 * and tasks stay with that owner until it is stopped or its script is run again. Commands in the
 * fixture's registry call back into the engine to test what is refused during a run. Other tests
 * start engines of their own, hold Lua references directly or run script files from a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <lua.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/commands/script_commands.h"
#include "engine/foundation/json.h"
#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {
namespace {

struct RunCase {
    const char* script;
    bool ok;
    const char* message;
    int line;
    const char* value;  // compact JSON of the result's value
};

TEST_F(ScriptTest, RunReportsValueErrorAndLine) {
    const RunCase cases[] = {
        {"return 1, 2, 3", true, "", 0, "3"},
        {"local x = 1", true, "", 0, "null"},
        {"return 'a' .. 'b'", true, "", 0, "\"ab\""},
        {"return {1, 2, x = 3}", true, "", 0, "[1,2]"},
        {"return {x = 3}", true, "", 0, "{\"x\":3}"},
        {"local a = 1\nerror('boom')", false, "boom", 2, "null"},
        {"error({})", false, "error", 0, "null"},
        {"error('plain', 0)", false, "plain", 0, "null"},
        {"local t = nil\n\nreturn t.x", false, "attempt to index a nil value (local 't')", 3, "null"},
        {"qz.stop()\nerror('never')", true, "", 0, "null"},
        {"local = 3", false, "", 1, "null"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult result = Run(c.script);
        EXPECT_EQ(result.ok, c.ok);
        // Successes are compared too, so a run that went well must leave the message empty. The
        // syntax error row is the one that skips this check.
        if (c.ok || c.message[0] != '\0') { EXPECT_EQ(result.message, c.message); }
        if (!c.ok) { EXPECT_FALSE(result.message.empty()); }
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(json::ToText(result.value), c.value);
        EXPECT_FALSE(result.keepsRunning);
        // No case registers a handler or starts a task, so nothing may be left behind for the next
        // one.
        EXPECT_FALSE(engine.HasRunning());
    }
}

// The handler is registered before the error, so the empty handler list at the end shows that a
// failed run also removes what it had already set up.
TEST_F(ScriptTest, FailureCarriesATracebackAndStopsTheOwner) {
    const RunResult result = Run("qz.on('frame', function() end)\nlocal function f() error('deep') end\nf()");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 2);
    EXPECT_NE(result.traceback.find("stack traceback"), std::string::npos);
    // "t" is the name the script was run under and 2 is the line of the error, as the traceback
    // writes them.
    EXPECT_NE(result.traceback.find("t:2"), std::string::npos);
    EXPECT_TRUE(engine.handlers.empty());
}

TEST_F(ScriptTest, ALoopThatNeverYieldsIsStoppedByItsLimit) {
    const char* loops[] = {
        "local n = 0\nwhile true do end",
        // A pcall inside the loop cannot swallow the time limit.
        "local n = 0\nwhile true do pcall(function() while true do end end) end",
    };
    for (const char* script : loops) {
        SCOPED_TRACE(script);
        // The limit is 0.05 seconds on the fixture's clock, which counts the thread's processor
        // time and not the time that passes.
        const RunResult result = Run(script, "t", 0.05);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.timedOut);
        // Running out of time is a failure of its own kind. A run ended by a stop request sets
        // this flag instead and counts as ok.
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.line, 2);
        EXPECT_EQ(result.message,
                  "took too long and was stopped (the time limit keeps the game responsive; use qz.wait to spread "
                  "work out)");
        EXPECT_GE(result.seconds, 0.05);
    }
}

// The same script runs twice under one name. The second run must first stop the owner, which
// prints "tidy" once, and only then register its own handlers. The count therefore stays at 2 and
// doesn't grow to 4.
TEST_F(ScriptTest, RunningAgainRunsTheStopHandlersOfTheEarlierRun) {
    const char* script = "qz.on('stop', function() print('tidy') end)\nqz.on('frame', function() end)";
    ASSERT_TRUE(Run(script).keepsRunning);
    EXPECT_EQ(engine.handlers.size(), 2u);
    EXPECT_TRUE(printed.empty());
    ASSERT_TRUE(Run(script).keepsRunning);
    EXPECT_EQ(printed, std::vector<std::string>{"tidy"});
    EXPECT_EQ(engine.handlers.size(), 2u);
    EXPECT_EQ(engine.Owners(), std::vector<std::string>{"script:t"});
}

// The handler registers itself again each time it runs. Stopping must print "stop" once and leave
// nothing running, so the handler added during the stop is dropped without being called.
TEST_F(ScriptTest, AStopHandlerThatAddsStopHandlersDoesNotLoop) {
    ASSERT_TRUE(Run("local function again() print('stop'); qz.on('stop', again) end\nqz.on('stop', again)").ok);
    engine.StopOwner("script:t");
    EXPECT_EQ(printed, std::vector<std::string>{"stop"});
    EXPECT_FALSE(engine.HasRunning());
}

TEST_F(ScriptTest, CodeThatRunsWhileAScriptRunsIsRefused) {
    const RunResult nested = Run("qz.run('test.nested')");
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.message, "a script can't start another script while it is running");
    EXPECT_EQ(nested.line, 1);

    // An event raised by a command the script runs reaches no handler, not even its own.
    const RunResult fired = Run("qz.on('key', function() return true end)\nreturn qz.run('test.fire')");
    ASSERT_TRUE(fired.ok) << fired.message;
    EXPECT_EQ(fired.value.AsString(), "not delivered");
    // The same handler is reached once the run is over. It returns true, which makes Fire report
    // the event as consumed.
    EXPECT_TRUE(engine.Fire("key", {json::Value("a")}));

    // Nor can running code have the machine replaced under it.
    registry.Add(Make("test.restart", [this](const cmd::Args&) {
        // Start is called on the engine that is running the script, so it has to refuse before it
        // touches the machine.
        std::string message;
        return engine.Start(message) ? cmd::Result::Ok("restarted") : cmd::Result::Error(message);
    }));
    const RunResult restart = Run("qz.run('test.restart')\nreturn 1");
    EXPECT_EQ(restart.message, "scripting can't restart while a script is running");
}

TEST_F(ScriptTest, StoppingTheRunningOwnerEndsItAsStopped) {
    // The command stops "script:t", the owner of this very run. The loop after it never ends by
    // itself, so the stop has to take effect inside running code. The result is ok with an empty
    // message, because being stopped on request isn't an error.
    const RunResult result = Run("qz.run('test.stopme')\nwhile true do end", "t", 5);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.message, "");
    // Shows that the stop ended the loop and not the limit of 5 seconds.
    EXPECT_LT(result.seconds, 5.0);

    int polls = 0;
    // Answers false the first time and true from the second call on, so the run ends only if the
    // engine keeps asking while the script loops.
    engine.stopPoll = [&polls] { return ++polls >= 2; };
    const RunResult polled = Run("while true do end", "t", 5);
    EXPECT_TRUE(polled.ok);
    EXPECT_TRUE(polled.stopped);
}

// The name has never been run, yet the hook is called for it. Code behind the hook can't assume
// that the owner had handlers or tasks.
TEST_F(ScriptTest, StoppingAnOwnerWithNothingStillTellsTheHook) {
    engine.StopOwner("script:nobody");
    EXPECT_EQ(stoppedOwners, std::vector<std::string>{"script:nobody"});
}

TEST_F(ScriptTest, NothingRunsWithoutAMachine) {
    // Start is never called on this engine. Run and Call then refuse with a message, while
    // GlobalTables and Fire give an empty result.
    ScriptEngine idle(&registry);
    EXPECT_EQ(idle.Run("return 1", "t", 1).message, "scripting isn't ready");
    EXPECT_EQ(idle.Call(1, "script:t", 1, {}, nullptr, false).message, "scripting isn't ready");
    EXPECT_TRUE(idle.GlobalTables().empty());
    EXPECT_FALSE(idle.Fire("key", {}));
}

TEST_F(ScriptTest, CountsTheCommandsARunRan) {
    // The three ways to reach a command count alike: qz.run, qz.try and the direct form through
    // the group. The failing command inside qz.try is counted as well, which makes 3.
    const RunResult result = Run("qz.run('game.line')\nqz.try('game.fail')\nqz.game.line{}");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.commands, 3);
}

TEST_F(ScriptTest, TheGamePreludeDefinesItsHelpers) {
    // The helper is script text from the fixture's API list. It calls info.game and returns the
    // score of 42 that the command reports.
    const RunResult result = Run("return qz.total()");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.value.AsNumber(), 42);
}

TEST_F(ScriptTest, APreludeThatFailsStopsTheStart) {
    // A copy, so the fixture's own engine keeps a working list.
    std::vector<api::Item> broken = api;
    broken.push_back(api::Item::Function("qz.bad", {}, {}, "", "error('bad helper')"));
    broken.back().layer = api::Layer::Game;
    broken.push_back(api::Item::Function("qz.early", {}, {}, "", "qz.on('frame', function() end)"));
    broken.back().layer = api::Layer::Series;
    ScriptEngine other(&registry);
    // The engine holds a pointer to this vector, so removing an item further down changes what the
    // next Start loads.
    other.apiList = &broken;
    std::string message;
    EXPECT_FALSE(other.Start(message));
    // rfind with position 0 tests whether the message begins with this text. Both helpers are
    // broken, but the series one is reported although it was added last: the layer decides the
    // order, and the game's part comes later with a prefix of its own.
    EXPECT_EQ(message.rfind("prelude: ", 0), 0u) << message;
    EXPECT_NE(message.find("qz.on can only be used while a script runs"), std::string::npos) << message;

    // Takes away qz.early, so the start now gets as far as the game's qz.bad.
    broken.pop_back();
    EXPECT_FALSE(other.Start(message));
    EXPECT_EQ(message.rfind("game prelude: ", 0), 0u) << message;
    EXPECT_NE(message.find("bad helper"), std::string::npos);

    // The half-made machine is gone: nothing runs in it, and every run says why.
    EXPECT_EQ(other.State(), nullptr);
    // This would fail with a different message if it ran at all. Getting the start's message back
    // shows that the script was never begun.
    const RunResult run = other.Run("string.upper = nil", "t", 1);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.message, message);
    EXPECT_EQ(other.Call(1, "script:t", 1, {}, nullptr, false).message, message);
    // 0 stands for no environment, and RunPluginMain refuses it.
    EXPECT_EQ(other.NewEnvironment(), 0);
}

TEST_F(ScriptTest, ScriptsCannotReachOutsideOrChangeWhatOthersShare) {
    // Messages are matched as parts, not as whole texts. In the os.date row, "%c" is 2 bytes and
    // is repeated 2,000,000 times, which gives the 4,000,000 in the message. The last two rows use
    // the second value of pairs, the table it walks, to show that this way to the shared tables is
    // read-only too.
    const std::pair<const char*, const char*> refused[] = {
        {"os.execute('true')", "attempt to call a nil value"},
        {"io.open('x')", "attempt to index a nil value"},
        {"load('return 1')", "attempt to call a nil value"},
        {"loadstring('return 1')", "attempt to call a nil value"},
        {"string.dump(print)", "attempt to call a nil value"},
        {"debug.sethook()", "attempt to call a nil value"},
        {"qz.run = nil", "attempt to modify a readonly table"},
        {"qz.extra = 1", "attempt to modify a readonly table"},
        {"string.upper = nil", "attempt to modify a readonly table"},
        {"rawset(math, 'pi', 3)", "attempt to modify a readonly table"},
        {"_G.print = nil", "attempt to modify a readonly table"},
        {"setmetatable(string, {})", "cannot change a protected metatable"},
        {"getmetatable('').__index = {}", "attempt to modify a readonly table"},
        {"getmetatable('').__index.upper = nil", "attempt to modify a readonly table"},
        {"setmetatable(getmetatable(''), {})", "cannot change a protected metatable"},
        {"warn('@on')", "attempt to call a nil value"},
        // A full collection is host work the time limit can't see: only "count" is taken.
        {"collectgarbage('stop')", "collectgarbage must be called with 'count'"},
        {"collectgarbage('collect')", "collectgarbage must be called with 'count'"},
        {"collectgarbage()", "collectgarbage must be called with 'count'"},
        // os.date's format is bounded: each conversion may write dozens of bytes.
        {"os.date(('%c'):rep(2e6))", "os.date's format is 4000000 bytes long; it may be at most 1024"},
        {"local _, real = pairs(string)\nreal.upper = nil", "attempt to modify a readonly table"},
        {"local _, real = pairs(_G)\nreal.print = nil", "attempt to modify a readonly table"},
    };
    for (const auto& [script, message] : refused) {
        SCOPED_TRACE(script);
        const RunResult result = Run(script);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(message), std::string::npos) << result.message;
    }
    // Each script writes its globals to an environment of its own. Script "a" may set print to
    // nil, and "b" still has print and sees no value for shared.
    ASSERT_TRUE(Run("shared = 5\nprint = nil", "a").ok);
    const RunResult other = Run("print(shared)\nreturn shared", "b");
    ASSERT_TRUE(other.ok) << other.message;
    EXPECT_TRUE(other.value.IsNull());
    EXPECT_EQ(printed, std::vector<std::string>{"nil"});
}

TEST_F(ScriptTest, LuauLibrariesAndNumbersBehaveAsInLuau) {
    // Values are compared as JSON text, and the last returned value counts: unpack({1, 2}) gives
    // 2, and debug.info gives the line. A shift by 32 clears the word, so lshift(1, 32) +
    // lshift(8, -2) is 0 + 2. Rotations wrap at 32, so rrotate(1, 33) equals rrotate(1, 1), or
    // 2147483648, and lrotate(1, -1) gives the same, for a sum of 4294967296.
    const std::pair<const char*, const char*> cases[] = {
        {"return bit32.band(12, 10)", "8"},
        {"return bit32.bxor(0xffffffff, 1)", "4294967294"},
        {"return bit32.lshift(1, 31)", "2147483648"},
        {"return bit32.arshift(0x80000000, 4)", "4160749568"},
        {"return bit32.extract(0xf0, 4, 4)", "15"},
        // Counts past the word, negative counts (the shift or rotation the other way) and the
        // one count with no opposite.
        {"return bit32.lshift(1, 32) + bit32.lshift(8, -2)", "2"},
        {"return bit32.rshift(0x80000000, 31) + bit32.rshift(1, -3)", "9"},
        {"return bit32.rshift(1, -2^63)", "0"},
        {"return bit32.arshift(0xfffffff8, 1)", "4294967292"},
        {"return bit32.arshift(0x80000000, 40)", "4294967295"},
        {"return bit32.arshift(1, -4)", "16"},
        {"return bit32.lrotate(0x80000001, 1)", "3"},
        {"return bit32.rrotate(3, 1)", "2147483649"},
        {"return bit32.lrotate(1, -1) + bit32.rrotate(1, 33)", "4294967296"},
        {"return bit32.rrotate(1, -2^63)", "1"},
        {"return bit32.replace(0, 1, 31) + bit32.extract(1, 0, 32)", "2147483649"},
        {"return math.clamp(5, 1, 3)", "3"},
        {"return math.sign(-2)", "-1"},
        {"return math.round(2.5)", "3"},
        {"return table.find({4, 5, 6}, 5)", "2"},
        {"return string.split('a,b,,c', ',')", "[\"a\",\"b\",\"\",\"c\"]"},
        {"return typeof({})", "\"table\""},
        {"return unpack({1, 2})", "2"},
        {"return tostring(6 / 2)", "\"3\""},
        {"return tostring(0.1)", "\"0.1\""},
        {"return tostring(1e15)", "\"1e+15\""},
        {"return math.type", "null"},
        {"local t = table.create(3, 'x')\nreturn #t", "3"},
        {"local t = {1, 2}\ntable.clear(t)\nreturn next(t)", "null"},
        {"return debug.info(1, 'sl')", "1"},
        {"return collectgarbage('count') > 0", "true"},
        {"return os.date('!%Y-%m', 0)", "\"1970-01\""},
    };
    for (const auto& [script, value] : cases) {
        SCOPED_TRACE(script);
        const RunResult result = Run(script);
        // ASSERT ends the whole test, so rows after a script that fails aren't tried.
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(json::ToText(result.value), value);
    }
    // 6 / 2 prints as 3, where plain Lua 5.4 would write 3.0. 2^53 needs all 16 digits to be read
    // back as the same number, and print joins its values with tabs.
    ASSERT_TRUE(Run("print(6 / 2, 0.1, 1e15, 2^53, -0.5, 1/0)").ok);
    EXPECT_EQ(printed, std::vector<std::string>{"3\t0.1\t1e+15\t9.007199254740992e+15\t-0.5\tinf"});
}

TEST_F(ScriptTest, TablesWithFinalizersNeverRunThem) {
    // Scripts can't ask for a collection; the garbage they make brings cycles of the
    // collector on, and closing the machine finalizes everything left.
    constexpr char kChurn[] = "\nfor i = 1, 1e5 do local _ = {} end";
    // The loop makes 100,000 short-lived tables to drive the collector. A finalizer that did run
    // would add "gc" to the printed lines, and this one would then loop without end.
    ASSERT_TRUE(Run(std::string("setmetatable({}, {__gc = function() print('gc') while true do end end})") + kChurn).ok);
    // A __gc added to a metatable after it was set, reaching a copy or a proxy.
    ASSERT_TRUE(Run("local mt = {}\nlocal t = setmetatable({}, mt)\nmt.__gc = function() print('gc') end\n"
                    "table.clone(t)\ntable.clone(table.freeze(t))" + std::string(kChurn)).ok);
    // newproxy(true) makes a userdata with a metatable, which gets its __gc without a call to
    // setmetatable.
    ASSERT_TRUE(Run(std::string("getmetatable(newproxy(true)).__gc = function() print('gc') end") + kChurn).ok);
    engine.StopAll();
    std::string message;
    // Starting again replaces the machine. The printed lines are checked only after this, so
    // finalizers run while the old one closes would show up as well.
    ASSERT_TRUE(engine.Start(message));
    EXPECT_TRUE(printed.empty());
}

TEST_F(ScriptTest, GlobalTablesListsTheLibrariesButNotTheScriptGlobal) {
    const auto tables = engine.GlobalTables();
    // Must be an ASSERT, as at() below throws when the entry is missing.
    ASSERT_TRUE(tables.count("math"));
    // binary_search needs sorted input, so these checks also depend on the engine sorting each
    // list of names.
    EXPECT_TRUE(std::binary_search(tables.at("math").begin(), tables.at("math").end(), "clamp"));
    EXPECT_TRUE(std::binary_search(tables.at("bit32").begin(), tables.at("bit32").end(), "band"));
    EXPECT_FALSE(tables.count("qz"));
    EXPECT_FALSE(tables.count("_G"));
    EXPECT_FALSE(tables.count("jx"));
    EXPECT_TRUE(std::binary_search(tables.at("").begin(), tables.at("").end(), "print"));
    EXPECT_FALSE(std::binary_search(tables.at("").begin(), tables.at("").end(), "load"));
}

TEST_F(ScriptTest, APluginMainRunsInItsOwnEnvironment) {
    const int environment = engine.NewEnvironment();
    // The set-up function runs before the code, which can therefore use the plugin table on its
    // first line. "mine" goes into this environment and stays out of sight of ordinary scripts.
    const RunResult result = engine.RunPluginMain(
        environment, "plugin.loaded = true\nmine = 1\nreturn 7, 8", "helper/main.luau", "plugin:helper", kPluginMainSeconds,
        [](lua_State* L) {
            // The environment is on top of the stack when this is called. After the push it is at
            // -2, and lua_setfield pops the new table, so the stack is left as it was found.
            lua_newtable(L);
            lua_setfield(L, -2, "plugin");
        });
    ASSERT_TRUE(result.ok) << result.message;
    // A plugin's main code reports the first value it returns, 7 of "7, 8", whereas Run reports
    // the last.
    EXPECT_EQ(result.value.AsNumber(), 7);
    EXPECT_TRUE(Run("return mine").value.IsNull());

    // Uses the same environment a second time, now without a set-up function. A failed main
    // doesn't release it; that is left to the caller at the end.
    const RunResult failed = engine.RunPluginMain(environment, "\n\nerror('x')", "helper/main.luau", "plugin:helper", 1);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.line, 3);
    EXPECT_NE(failed.traceback.find("helper/main.luau:3"), std::string::npos);
    EXPECT_EQ(engine.RunPluginMain(0, "return 1", "x/main.luau", "plugin:x", 1).message, "no environment");
    engine.ReleaseRef(environment);
}

TEST_F(ScriptTest, CallRunsAHeldFunctionAsATaskOfItsOwner) {
    lua_State* L = engine.State();
    // The function yields only when b is 0, so the arguments decide whether a call ends at once or
    // lives on. luaL_ref then pops it and returns the key that Call takes.
    ASSERT_EQ(luaL_loadstring(L, "local a, b = ... if b == 0 then coroutine.yield() end return a + b, 'x'"), LUA_OK);
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    // Makes the function that pushes the arguments. It has to return how many it pushed, and it
    // keeps the numbers by value because they are parameters of this lambda.
    const auto twoNumbers = [](double a, double b) {
        return [a, b](lua_State* thread) {
            lua_pushnumber(thread, a);
            lua_pushnumber(thread, b);
            return 2;
        };
    };
    std::vector<json::Value> results;
    int seenOnThread = 0;
    const RunResult done = engine.Call(function, "plugin:p", kCallSeconds, twoNumbers(2, 3), &results, false,
                                       [&seenOnThread](lua_State* thread) { seenOnThread = lua_gettop(thread); });
    ASSERT_TRUE(done.ok) << done.message;
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].AsNumber(), 5);
    EXPECT_EQ(results[1].AsString(), "x");
    // The last callback sees the thread while both results are still on its stack.
    EXPECT_EQ(seenOnThread, 2);
    EXPECT_FALSE(engine.HasRunning());

    // A call that yields lives on as a task of its owner and ends in a later update.
    results.clear();
    // b is 0, so the call yields. It counts as ok, but there are no results yet, and the owner
    // stays listed until the task ends.
    EXPECT_TRUE(engine.Call(function, "plugin:p", kCallSeconds, twoNumbers(1, 0), &results, false).ok);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(engine.Owners(), std::vector<std::string>{"plugin:p"});
    // One update is enough, since a plain yield asks for no waiting time.
    Frames(1);
    EXPECT_FALSE(engine.HasRunning());
    engine.ReleaseRef(function);
}

TEST_F(ScriptTest, TheScriptRunCommandRunsFilesOnThisEngine) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vesk_script_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    // The handler in the script is what makes the command report that it keeps running.
    std::ofstream(folder / "hello.luau") << "print('hi from ' .. 'a file')\nqz.on('key', function() end)\n";
    std::ofstream(folder / "broken.luau") << "local a = 1\nqz.game.fail{}\n";
    ScriptFolders folders;
    folders.scripts = [folder] { return folder; };
    // The engine is already started when script.run is added, and the last script below still
    // reaches it as qz.script.run.
    RegisterScriptCommands(registry, &engine, folders);

    const cmd::Result hello = registry.Run("script.run", {{"path", "hello"}});
    EXPECT_TRUE(hello.ok);
    EXPECT_EQ(hello.text, "Ran hello.luau; it keeps running (handlers or tasks).");
    EXPECT_EQ(printed, std::vector<std::string>{"hi from a file"});
    // The owner is named after the file without its extension.
    EXPECT_EQ(engine.Owners(), std::vector<std::string>{"script:hello"});

    const cmd::Result broken = registry.Run("script.run", {{"path", "broken"}});
    EXPECT_FALSE(broken.ok);
    // The command puts the file and line in front of the message, which comes from game.fail on
    // the script's second line.
    EXPECT_EQ(broken.text, "broken.luau line 2: no game is being played");

    // A script that runs script.run is refused by the command before the engine sees it.
    const RunResult nested = Run("qz.script.run{path = 'hello'}");
    EXPECT_FALSE(nested.ok);
    // The capital letter and the full stop tell this text from the engine's own refusal, so the
    // check shows which of the two answered.
    EXPECT_EQ(nested.message, "A script can't start another script while it is running.");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vesk::script::testing
