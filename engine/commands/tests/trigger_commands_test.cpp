/*
 * Drives when, when.list, when.cancel and events.recent through a registry, with TestHost in the
 * place of the game. Setting a trigger stores a command line or a question together with the
 * caller's name and access level. Recording an event gives back the triggers it fires, and the
 * fixture's Happen runs their command lines. The commands ask the host on each call, so a test can
 * change the host's fields between two lines and see the effect at once.
 */
#include "engine/commands/trigger_commands.h"

#include <gtest/gtest.h>

#include "engine/commands/access_levels.h"
#include "engine/commands/command_line.h"
#include "engine/commands/tests/reply_cases.h"

namespace vesk {
namespace {

using cmd::testing::ExpectReplies;

// A game of its own: a store, who is calling, and whether the assistant is set up.
class TestHost : public TriggerHost {
public:
    // Null stands for a game that has no triggers; the store itself stays in place, and only the
    // answer changes.
    TriggerStore* Triggers() override { return hasStore ? &store : nullptr; }
    std::uint8_t CallerAccess() override { return access; }
    std::string CallerName() override { return name; }
    bool CanAsk() override { return canAsk; }

    TriggerStore store;
    bool hasStore = true;
    // 3 is full access, the highest level, so a test that doesn't care about access isn't stopped
    // by it.
    std::uint8_t access = 3;
    std::string name = "the player";
    bool canAsk = true;
};

class TriggerCommandsTest : public testing::Test {
protected:
    // The old names are read in the initialiser list, before the body overwrites them. The
    // refusals quote these names, so fixed ones keep the expected texts independent of what the
    // table held before.
    TriggerCommandsTest() : oldPlay_(cmd::AccessLevelNames[1]), oldEdit_(cmd::AccessLevelNames[2]) {
        cmd::AccessLevelNames[1] = "play";
        cmd::AccessLevelNames[2] = "edit";
        // This comes before the fixture's own commands: TheCommandsAndTheirFlags expects the four
        // trigger commands at the front of the registry.
        RegisterTriggerCommands(registry, host);

        cmd::Command restart;
        restart.name = "game.restart";
        restart.title = "Restart";
        // The handlers write to `ran`, so a test sees which commands really ran, and in what
        // order.
        restart.handler = [this](const cmd::Args&) {
            ran.push_back("game.restart");
            return cmd::Result::Ok("Restarted.");
        };
        registry.Add(restart);

        cmd::Command start;
        start.name = "game.start";
        start.title = "Start";
        // A required setting with a range beside an optional one lets the tests cause each kind of
        // refusal: a missing level, one out of range, a misspelt name and too many settings.
        start.params = {cmd::Param("level", cmd::ParamType::Int, "The level", "", true, 1, 234),
                        cmd::Param("seed", cmd::ParamType::Int, "The seed", "0", false)};
        start.handler = [this](const cmd::Args& args) {
            ran.push_back("game.start " + args.Get("level"));
            return cmd::Result::Ok("Started.");
        };
        registry.Add(start);

        // Has no handler because no test runs it; it is only named in triggers, to compare its
        // access level of 2 with the caller's.
        cmd::Command edit;
        edit.name = "level.edit";
        edit.title = "Edit";
        edit.access = 2;
        registry.Add(edit);

        cmd::Command window;
        window.name = "view.window";
        window.title = "Window";
        window.drivesWindow = true;
        // Open to the lowest level, so when a trigger for it is refused, driving the window is the
        // reason and not the caller's access.
        window.access = 0;
        registry.Add(window);
    }
    // googletest destroys the fixture after each test, even one that stopped at a failed ASSERT,
    // so the shared table is put back in that case too.
    ~TriggerCommandsTest() override {
        cmd::AccessLevelNames[1] = oldPlay_;
        cmd::AccessLevelNames[2] = oldEdit_;
    }

    // Carries out the triggers an event fires the way the game does: each command line
    // runs after the store has been updated.
    void Happen(const std::string& name, std::vector<json::Value> values) {
        for (const Trigger& t : host.store.RecordEvent(name, values)) {
            // A trigger with no command line has nothing to run here and is passed over.
            if (!t.run.empty()) { EXPECT_TRUE(registry.RunLine(t.run).ok) << t.run; }
        }
    }

    cmd::Registry registry;
    TestHost host;
    std::vector<std::string> ran;

private:
    const char* oldPlay_;
    const char* oldEdit_;
};

TEST_F(TriggerCommandsTest, TheCommandsAndTheirFlags) {
    const struct {
        const char* name;
        bool readOnly;
        std::uint8_t access;
    } expected[] = {{"when", false, 1}, {"when.list", true, 0}, {"when.cancel", false, 1}, {"events.recent", true, 0}};
    // An ASSERT, because the loop reads places 0 to 3 without a check of its own. The number may
    // be higher, as the fixture adds commands after these four.
    ASSERT_GE(registry.Commands().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const cmd::Command& c = registry.Commands()[i];
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.readOnly, expected[i].readOnly) << c.name;
        EXPECT_EQ(c.access, expected[i].access) << c.name;
        EXPECT_FALSE(c.recordable) << c.name;
        EXPECT_FALSE(c.drivesWindow) << c.name;
        EXPECT_EQ(c.origin, cmd::Origin::Standard) << c.name;
    }
}

// The line given to run is checked when the trigger is set, not when it fires: the command must
// exist, its settings must fit, the caller must have its access level, and it may neither drive
// the window nor be another when. The rows at level 0 get the refusal meant for the run line
// although when itself is marked level 1, so RunLine alone doesn't hold a caller to a command's
// level.
TEST_F(TriggerCommandsTest, WhenRepliesAndRefusals) {
    const struct {
        std::uint8_t access;
        bool canAsk;
        const char* line;
        bool ok;
        const char* text;
    } cases[] = {
        {3, true, "when event=result match=won run=game.restart", true,
         "Trigger 1: when result (won) happens, run: game.restart."},
        {3, true, "when event=* ask=\"what now?\"", true,
         "Trigger 1: when anything happens, the assistant is asked: what now?."},
        {3, true, "when event=start run=\"game.start level=2\" repeat=yes", true,
         "Trigger 1: when start happens (every time), run: game.start level=2."},
        {3, true, "when event=* match=3 run=game.restart repeat=true", true,
         "Trigger 1: when anything (3) happens (every time), run: game.restart."},
        {3, false, "when event=result run=game.restart", true, "Trigger 1: when result happens, run: game.restart."},
        {3, true, "when event=result run=game.restart ask=why", false,
         "Give one of run (a command line) or ask (for the in-game assistant)."},
        {3, true, "when event=result", false, "Give one of run (a command line) or ask (for the in-game assistant)."},
        {3, true, "when event=result match=won", false,
         "Give one of run (a command line) or ask (for the in-game assistant)."},
        {3, true, "when event=result run=\"when event=start run=game.restart\"", false,
         "run: a trigger can't set another trigger."},
        {3, true, "when event=result run=\"game.start levle=3\"", false,
         "run: game.start has no setting `levle`; did you mean `level`? Its settings are: level or seed"},
        {3, true, "when event=result run=game.start", false, "run: game.start needs `level`: The level"},
        {3, true, "when event=result run=\"game.start level=300\"", false,
         "run: game.start: `level` should be 1 to 234, not 300"},
        {3, true, "when event=result run=gmae.restart", false, "run: there's no command gmae.restart."},
        {3, true, "when event=result run=\"game.start level=1 seed=2 speed=3\"", false,
         "run: game.start takes at most 2 settings, but was given 3. Its settings are: level or seed"},
        {3, true, "when event=result run=\"game.restart k0=0 k1=1\"", false,
         "run: game.restart takes no settings, but was given `k0` and 1 more"},
        {3, true, "when event=result run=\"game.start level=\\\"3\"", false,
         "run: the quoted value for `level` never ends: add a closing \""},
        {3, true, "when event=result run=\"game.start level\"", false,
         "run: `level` needs a value: write level=..."},
        {0, true, "when event=result run=view.window", false,
         "run: view.window drives the window, so it can't be run later."},
        {1, true, "when event=result run=level.edit", false, "run: level.edit needs edit access, and you have play."},
        {0, true, "when event=result run=game.restart", false,
         "run: game.restart needs play access, and you have watch."},
        {2, true, "when event=result run=level.edit", true, "Trigger 1: when result happens, run: level.edit."},
        {3, false, "when event=result ask=why", false,
         "ask: the in-game assistant isn't set up (Help > Assistant needs the player's API key). Use run instead."},
        {3, true, "when match=won run=game.restart", false, "when needs `event`: The event's name, or * for any"},
    };
    for (const auto& c : cases) {
        TestHost fresh;
        fresh.access = c.access;
        fresh.canAsk = c.canAsk;
        // Assigned to the existing host because the commands were registered with that object;
        // they wouldn't see a new one. The assignment also empties the store and starts its
        // numbering again, so each accepted row is trigger 1.
        host = fresh;
        cmd::Result r = registry.RunLine(c.line);
        EXPECT_EQ(r.ok, c.ok) << c.line;
        EXPECT_EQ(r.text, c.text) << c.line;
        EXPECT_EQ(host.store.triggers.size(), c.ok ? 1u : 0u) << c.line;  // a refused when adds nothing
        if (c.ok) { EXPECT_EQ(json::ToText(r.data), R"({"id":1})") << c.line; }
    }
}

// Command and setting names are matched without regard to case, so this line is accepted, but it
// is stored just as typed and not rewritten as game.start level=2.
TEST_F(TriggerCommandsTest, TriggerKeepsTheLineAsGivenAndWhoSetIt) {
    host.access = 1;
    host.name = "Claude";
    ASSERT_TRUE(registry.RunLine("when event=result run=\"GAME.START Level=2\"").ok);
    // Later calls come from someone else; the trigger keeps its setter's level and name.
    host.access = 3;
    host.name = "the player";
    // Stops the test here if the trigger is missing, as the next line takes a reference to the
    // first element.
    ASSERT_EQ(host.store.triggers.size(), 1u);
    const Trigger& t = host.store.triggers[0];
    EXPECT_EQ(t.run, "GAME.START Level=2");
    EXPECT_EQ(t.access, 1);
    EXPECT_EQ(t.by, "Claude");
    EXPECT_FALSE(t.repeat);
}

// Whoever sets a trigger can only make it run what they could run themselves, and the
// level kept in it survives the saved game.
TEST_F(TriggerCommandsTest, TriggerNeverRunsAboveItsSetter) {
    host.access = 1;
    host.name = "an AI";
    // level.edit needs level 2 and this caller has 1. The nested when on the next line is refused
    // for another reason, which holds at full access too.
    EXPECT_FALSE(registry.RunLine("when event=result run=level.edit").ok);
    EXPECT_FALSE(registry.RunLine("when event=result run=\"when event=x run=game.restart\"").ok);
    EXPECT_TRUE(host.store.triggers.empty());

    ASSERT_TRUE(registry.RunLine("when event=result run=game.restart").ok);
    // A new store that gets its content only from the JSON, so the level and name checked below
    // must have been written out and read back.
    TriggerStore loaded;
    loaded.FromJson(host.store.ToJson());
    ASSERT_EQ(loaded.triggers.size(), 1u);
    EXPECT_EQ(loaded.triggers[0].access, 1);
    EXPECT_EQ(loaded.triggers[0].by, "an AI");
}

// Triggers fire in the order they were set, whatever their kind. The first waits for one result
// only, the other two repeat, and the third takes any event.
TEST_F(TriggerCommandsTest, FiredTriggersRunOnceOrEveryTimeInOrder) {
    ASSERT_TRUE(registry.RunLine("when event=result match=won run=\"game.start level=2\"").ok);
    ASSERT_TRUE(registry.RunLine("when event=result run=game.restart repeat=true").ok);
    ASSERT_TRUE(registry.RunLine("when event=* run=\"game.start level=9\" repeat=true").ok);

    // The first trigger wants "won", so this result doesn't use it up; it is still waiting when
    // the next one comes.
    Happen("result", {json::Value("lost")});
    Happen("result", {json::Value("won")});
    // Only the trigger for * matches an event named start, so game.restart doesn't run here.
    Happen("start", {json::Value(1)});
    Happen("result", {json::Value("won")});
    EXPECT_EQ(ran, (std::vector<std::string>{
                       "game.restart", "game.start 9",                   // lost
                       "game.start 2", "game.restart", "game.start 9",   // won: the one-shot fires once
                       "game.start 9",                                   // start
                       "game.restart", "game.start 9",                   // won again
                   }));
}

TEST_F(TriggerCommandsTest, WhenList) {
    cmd::Result r = registry.RunLine("when.list");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "Nothing is waiting.");
    EXPECT_EQ(json::ToText(r.data), R"({"triggers":[]})");

    ASSERT_TRUE(registry.RunLine("when event=result match=won run=game.restart").ok);
    // The name is changed between the two lines so that each trigger in the list shows who set it.
    host.name = "the assistant";
    ASSERT_TRUE(registry.RunLine("when event=* ask=\"what now?\" repeat=true").ok);
    // Fires only the trigger for *, which repeats and so stays in the list with a count of 1. The
    // other waits for a result and stays at 0.
    host.store.RecordEvent("line", {});

    r = registry.RunLine("when.list");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "1: when result won, game.restart\n2: when *, ask: what now?\n");
    EXPECT_EQ(json::ToText(r.data),
              R"({"triggers":[{"id":1,"event":"result","match":"won","run":"game.restart","repeat":false,)"
              R"("fired":0,"by":"the player"},{"id":2,"event":"*","match":"","ask":"what now?","repeat":true,)"
              R"("fired":1,"by":"the assistant"}]})");
}

TEST_F(TriggerCommandsTest, WhenCancel) {
    ASSERT_TRUE(registry.RunLine("when event=result run=game.restart").ok);
    ASSERT_TRUE(registry.RunLine("when event=start run=game.restart").ok);
    ASSERT_TRUE(registry.RunLine("when event=start run=game.restart").ok);
    // Ids are not moved up when a trigger goes: after this, 2 and 3 still name the same triggers
    // as before.
    host.store.RecordEvent("result", {});  // trigger 1 fires and goes

    // The rows run in turn, so the second cancel of 3 finds nothing. 2.0 is read as the number 2,
    // but the reply repeats it as typed. 0 is refused by the parameter's range, with a different
    // text from an id that merely isn't in the store.
    ExpectReplies(registry, {
        {"when.cancel id=1", false, "There's no trigger 1 (when.list)."},
        {"when.cancel id=3", true, "Trigger 3 cancelled."},
        {"when.cancel id=3", false, "There's no trigger 3 (when.list)."},
        {"when.cancel id=2.0", true, "Trigger 2.0 cancelled."},
        {"when.cancel id=0", false, "when.cancel: `id` should be 1 to 1000000000, not 0"},
        {"when.cancel", false, "when.cancel needs `id`: The trigger's id"},
    });
    // All three are gone by now: 1 fired, 3 and 2 were cancelled.
    EXPECT_TRUE(host.store.triggers.empty());
}

TEST_F(TriggerCommandsTest, EventsRecent) {
    // Events are numbered from 1, so event i carries i as its first value; odd ones are line, even
    // ones score.
    for (int i = 1; i <= 10; ++i) host.store.RecordEvent(i % 2 ? "line" : "score", {json::Value(i), json::Value("x")});
    // `most` takes the newest events but lists them oldest first, so 3 of 10 gives 8, 9, 10.
    // `since` leaves out the number given: 8 gives 9 and 10. `last` is there even when nothing is
    // new, so a caller can hand it back as the next `since`.
    ExpectReplies(registry, {
        {"events.recent most=3", true, "8 score 8 x\n9 line 9 x\n10 score 10 x\n",
         R"({"events":[{"seq":8,"event":"score","values":[8,"x"]},{"seq":9,"event":"line","values":[9,"x"]},)"
         R"({"seq":10,"event":"score","values":[10,"x"]}],"last":10})"},
        {"events.recent since=8", true, "9 line 9 x\n10 score 10 x\n"},
        {"events.recent since=10", true, "Nothing new (last 10).", R"({"events":[],"last":10})"},
        {"events.recent since=-5", false, "events.recent: `since` should be 0 to 1000000000, not -5"},
        {"events.recent most=501", false, "events.recent: `most` should be 1 to 500, not 501"},
        {"events.recent most=0", false, "events.recent: `most` should be 1 to 500, not 0"},
    });
    // The default is the newest 50 of what is kept.
    for (int i = 0; i < 60; ++i) host.store.RecordEvent("second", {json::Value(true), json::Value(0.5)});
    // 10 events and then 60 make 70, so the newest 50 are numbers 21 to 70.
    cmd::Result r = registry.RunLine("events.recent");
    ASSERT_EQ(r.data["events"].Size(), 50u);
    EXPECT_EQ(r.data["events"][0]["seq"].AsNumber(), 21);
    // 17 characters end just after "0.", so the test doesn't fix how many decimals 0.5 is shown
    // with.
    EXPECT_EQ(r.text.substr(0, 17), "21 second true 0.");
}

TEST_F(TriggerCommandsTest, AGameWithoutTriggers) {
    host.hasStore = false;
    ExpectReplies(registry, {
        {"when event=result run=game.restart", false, "This game can't wait for events."},
        {"when.list", false, "This game can't wait for events."},
        {"when.cancel id=1", false, "There's no trigger 1 (when.list)."},
        {"events.recent", false, "This game doesn't keep events."},
    });
}

// Given the game's events, when refuses a name the game doesn't have, as a command name is
// refused: with the nearest one, or else with the list. Without them, any name waits.
TEST(WhenEvents, AnEventTheGameDoesNotHaveIsRefusedWithTheNearest) {
    // The nearest name is offered only when it is close: lines is one letter from line, while
    // no_such_event_xyz is near none and gets the list. The * passes although it isn't among the
    // names.
    const struct {
        const char* event;
        bool known;  // the game's events are given
        bool ok;
        const char* text;
    } cases[] = {
        {"line", true, true, "Trigger 1: when line happens, run: when.list."},
        {"*", true, true, "Trigger 1: when anything happens, run: when.list."},
        {"lines", true, false, "event: the game has no event lines; did you mean line?"},
        {"no_such_event_xyz", true, false,
         "event: the game has no event no_such_event_xyz. Its events: line, combo, bomb, or * for any."},
        {"no_such_event_xyz", false, true, "Trigger 1: when no_such_event_xyz happens, run: when.list."},
    };
    for (const auto& c : cases) {
        TestHost host;
        // This registry holds only the trigger commands, not the fixture's game.restart, so
        // when.list serves as a command that is sure to exist.
        cmd::Registry registry;
        WhenTexts texts;
        // Left empty, the list means that the game's events aren't known, and then no name is
        // refused.
        if (c.known) texts.eventNames = {"line", "combo", "bomb"};
        RegisterTriggerCommands(registry, host, texts);
        const cmd::Result r = registry.RunLine(std::string("when event=") + c.event + " run=when.list");
        EXPECT_EQ(r.ok, c.ok) << c.event;
        EXPECT_EQ(r.text, c.text) << c.event;
        EXPECT_EQ(host.store.triggers.size(), c.ok ? 1u : 0u) << c.event;
    }
}

}  // namespace
}  // namespace vesk
