/*
 * Feeds short scripts to a script engine and compares the value or error that comes back,
 * flattened to one string, with the exact text expected. Together the tests pin down the qz
 * global, from running commands to the ownership of handlers and tasks. The fixture supplies the
 * engine, the registry and the `starts`, `printed` and `errors` lists. Rows of one table share an
 * engine, so their effects add up.
 */
#include <gtest/gtest.h>

#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {
namespace {

// Runs the script and returns its error message, or "ok: " and its value as JSON.
std::string Outcome(ScriptEngine& engine, const std::string& script) {
    const RunResult result = engine.Run(script, "t", 30);
    return result.ok ? "ok: " + json::ToText(result.value) : result.message;
}

TEST_F(ScriptTest, CommandsRunByIdOrThroughTheirGroup) {
    const std::string noCommand = registry.Run("game.nope", {}).text;
    // qz.run raises a refusal as an error, while qz.try hands back false and the reason as values.
    // A number given as the id is looked up as its text, 5 as "5", but a table is a bad argument.
    const std::pair<const char*, std::string> cases[] = {
        {"return qz.run('game.start', {level = 3}).level", "ok: 3"},
        {"return qz.game.start{level = 4}.level", "ok: 4"},
        {"return qz.run('game.line')", "ok: \"The line is drawn.\""},
        {"return qz.run('info.game').board[2]", "ok: \"-3-\""},
        {"local ok, why = qz.try('game.nope')\nreturn {ok, why}", "ok: [false,\"" + noCommand + "\"]"},
        {"local ok, r = qz.try('game.start', {level = 5})\nreturn r", "ok: {\"level\":5}"},
        {"qz.run('game.nope')", noCommand},
        {"qz.run('game.fail')", "no game is being played"},
        {"qz.game.start{level = 999}", registry.Run("game.start", {{"level", "999"}}).text},
        {"qz.run('game.start', {3})", "game.start: settings need names: write {x = 3}, not {3}"},
        {"return select(2, qz.try('game.start', 7))", "ok: \"game.start: settings should be a table, like {x = 3, z = 4}\""},
        {"qz.game.start{level = {}}",
         "game.start: setting `level` should be a number, a boolean or a string, not a table"},
        {"qz.run(5)", registry.Run("5", {}).text},
        {"qz.run({})", "bad argument #1 to 'run' (string expected, got table)"},
    };
    for (const auto& [script, outcome] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Outcome(engine, script), outcome);
    }
    // Only the valid starts got through, in row order: 999, the list {3}, the bare 7 and the
    // nested table left no entry.
    EXPECT_EQ(starts, (std::vector<std::string>{"3", "4", "5"}));
}

// A settings table with more entries than its command has settings is refused on its count,
// before its settings are read, with the registry's sentence; no command runs.
TEST_F(ScriptTest, SettingsTablesLargerThanTheCommandAreRefusedOnTheirCount) {
    const std::string many = "local t = {} for i = 1, 160000 do t['k' .. i] = i end ";
    // The count comes before the names: {1, 2, 3} is refused for its 3 entries, while a lone {3}
    // given to game.start is within its 1 setting and so gets as far as the complaint about names.
    const std::pair<std::string, std::string> cases[] = {
        {"qz.run('game.start', {level = 3, seed = 1})",
         "game.start takes at most 1 setting, but was given 2. Its settings are: level"},
        {many + "return select(2, qz.try('game.start', t))",
         "ok: \"game.start takes at most 1 setting, but was given 160000. Its settings are: level\""},
        {many + "t.level = 3 qz.game.start(t)",
         "game.start takes at most 1 setting, but was given 160001. Its settings are: level"},
        {"qz.run('game.fail', {x = 1})", "game.fail takes no settings, but was given `x`"},
        {"qz.run('game.fail', {1, 2, 3})", "game.fail takes no settings, but was given 3"},
        {"return qz.run('game.line', {cells = 'a'})", "ok: \"The line is drawn.\""},
    };
    for (const auto& [script, outcome] : cases) {
        SCOPED_TRACE(script.substr(0, 60));
        EXPECT_EQ(Outcome(engine, script), outcome);
    }
    // The game.line row does run its command; what stays empty is the record of starts.
    EXPECT_TRUE(starts.empty());
}

TEST_F(ScriptTest, MisspeltNamesGetASuggestion) {
    // Each near miss swaps two neighbouring letters; names close to nothing get no suggestion. For
    // qz.gmae.start the lookup of gmae itself must raise the error, before start is looked up on
    // the result.
    const std::pair<const char*, const char*> cases[] = {
        {"qz.gmae.start{level = 1}", "qz.gmae doesn't exist; did you mean qz.game?"},
        {"qz.tyr('game.line')", "qz.tyr doesn't exist; did you mean qz.try?"},
        {"qz.zzzzzzzz()", "qz.zzzzzzzz doesn't exist"},
        {"qz.game.strat{level = 1}", "qz.game has no command `strat`; did you mean qz.game.start?"},
        {"qz.game.zzzzzzz{}", "qz.game has no command `zzzzzzz`"},
        {"qz.on('fraem', function() end)", "there's no 'fraem' event; did you mean 'frame'?"},
        {"qz.on('nothing at all', function() end)", "there's no 'nothing at all' event"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Outcome(engine, script), message);
    }
}

TEST_F(ScriptTest, CommandsListsIdsInRegistrationOrder) {
    EXPECT_EQ(Outcome(engine, "return qz.commands('game')"), "ok: [\"game.start\",\"game.line\",\"game.fail\"]");
    EXPECT_EQ(Outcome(engine, "return #qz.commands()"), "ok: " + std::to_string(registry.Commands().size()));
    // The group must match in full: 'gam' begins all three ids above yet lists none. The empty
    // table is written {}, not [].
    EXPECT_EQ(Outcome(engine, "return qz.commands('gam')"), "ok: {}");
}

TEST_F(ScriptTest, PrintJoinsItsValuesWithTabs) {
    ASSERT_TRUE(engine.Run("print(1, nil, 'x')\nprint()\nprint(setmetatable({}, {__tostring = function() return 'T' end}))",
                           "t", 30)
                    .ok);
    EXPECT_EQ(printed, (std::vector<std::string>{"1\tnil\tx", "", "T"}));
}

TEST_F(ScriptTest, WaitOnlyWorksWhereATaskCanPause) {
    EXPECT_EQ(Outcome(engine, "table.sort({3, 1, 2}, function(a, b) qz.wait() return a < b end)"),
              "qz.wait can't be used here (inside a plugin panel, or a function called by the game such as table.sort)");
    // A coroutine the script makes itself is not a task, so the wait fails inside it and resume
    // returns false and the message. Raising that again at level 0 adds no position, so the text
    // can be compared whole.
    EXPECT_EQ(Outcome(engine, "local co = coroutine.create(function() qz.wait(1) end)\n"
                              "error(select(2, coroutine.resume(co)), 0)"),
              "qz.wait can only be used in a script or a task");
    EXPECT_EQ(Outcome(engine, "qz.wait('soon')"), "bad argument #1 to 'wait' (number expected, got string)");
}

TEST_F(ScriptTest, OffRemovesOnlyTheCallersOwnHandlersAndTasks) {
    ASSERT_TRUE(engine.Run("theirs = qz.on('frame', function() end)", "other", 30).ok);
    const std::int32_t theirs = engine.handlers.front().id;
    // In order: another owner's handler is refused, the caller's own handler and task go, a second
    // removal gives false, and qz.live() is false although the other owner's handler remains.
    const std::string script = "local mine = qz.on('key', function() end)\n"
                               "local task = qz.spawn(function() end)\n"
                               "return {qz.off(" + std::to_string(theirs) + "), qz.off(mine), qz.off(task), qz.off(mine), qz.live()}";
    EXPECT_EQ(Outcome(engine, script), "ok: [false,true,true,false,false]");
    EXPECT_EQ(engine.handlers.size(), 1u);
    EXPECT_EQ(engine.handlers.front().owner, "script:other");

    // selfId is a global because a local isn't in scope inside its own initializer. The run
    // succeeds; the task's error lands in `errors` instead.
    ASSERT_TRUE(engine.Run("selfId = qz.spawn(function() qz.off(selfId) end)", "self", 30).ok);
    Frames(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "script:self in a task: line 1: qz.off: a task can't take itself away (return from its function instead)");
}

TEST_F(ScriptTest, OnAndSpawnNeedARunningScript) {
    std::vector<api::Item> list = api;
    // This item's code calls qz.spawn while the engine starts, with no script running, so Start
    // itself must fail.
    list.push_back(api::Item::Function("qz.early", {}, {}, "", "qz.spawn(function() end)"));
    list.back().layer = api::Layer::Game;
    ScriptEngine other(&registry);
    other.apiList = &list;
    std::string message;
    EXPECT_FALSE(other.Start(message));
    EXPECT_NE(message.find("qz.spawn can only be used while a script runs"), std::string::npos) << message;
}

TEST_F(ScriptTest, AHandlerBelongsToTheOwnerRunningWhenItWasAdded) {
    ASSERT_TRUE(engine.Run("qz.on('key', function() qz.on('frame', function() end) end)", "t", 30).ok);
    // The inner qz.on runs here, after the script's own run has ended, and must still be credited
    // to script:t.
    EXPECT_FALSE(engine.Fire("key", {}));
    ASSERT_EQ(engine.handlers.size(), 2u);
    EXPECT_EQ(engine.handlers[1].event, "frame");
    EXPECT_EQ(engine.handlers[1].owner, "script:t");
}

}  // namespace
}  // namespace vesk::script::testing
