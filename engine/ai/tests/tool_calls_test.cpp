/*
 * Checks how an AI's tool calls become command runs: arguments turn into settings, access and the
 * number of arguments are checked, and the command's result becomes the reply. All tests but the
 * conversion one use the ToolCalls fixture, which joins a Server to the registry of TestCommands.
 * Three records show how far a call got: beforeRun is filled just before the registry is asked to
 * run, commands.runs by the command's handler, and reported through afterCall. Loops that compare
 * these records clear them for each case, because one fixture serves the whole test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ai/mcp_server.h"
#include "engine/ai/trigger_runner.h"
#include "engine/ai/tests/test_commands.h"
#include "engine/commands/access_levels.h"

namespace vesk::mcp {
namespace {

// A text that does not parse fails the test but does not stop it, so the caller goes on with
// whatever value was read.
json::Value Json(std::string_view text) {
    json::Value v;
    EXPECT_TRUE(json::Parse(text, v).ok) << text;
    return v;
}

class ToolCalls : public ::testing::Test {
protected:
    // Must stay declared before server, which uses this registry: members are built in this order
    // and destroyed in reverse, so the registry outlives the server.
    testing::TestCommands commands;
    Server server{commands.registry};
    std::vector<CallInfo> reported;
    // Holds command names with dots, such as game.move, while CallInfo::tool holds the name the
    // caller sent, such as game_move.
    std::vector<std::string> beforeRun;

    // GoogleTest builds a new fixture for each test, so the records start empty and changes to the
    // server's level or callbacks don't reach the next test.
    void SetUp() override {
        server.afterCall = [this](const CallInfo& info) { reported.push_back(info); };
        server.beforeRun = [this](const cmd::Command& c) { beforeRun.push_back(c.name); };
        server.clientName = "Tester";
    }

    // For calls that must name a known tool or be taken by the tool handler. A command's refusal
    // or failure still passes here, since it comes back as a result with isError set; an unknown
    // tool is a protocol error and fails the check.
    json::Value Call(const char* params) {
        // Starts as true so that the check below also proves that the server clears it.
        bool protocolError = true;
        int code = 0;
        std::string message;
        json::Value result = server.CallTool(Json(params), protocolError, code, message);
        EXPECT_FALSE(protocolError) << message;
        return result;
    }
};

// Tests the conversion alone, with no server or command, so names and ranges of settings play no
// part.
TEST(ArgumentsToSettings, ConvertsEachKindOfValue) {
    struct Case {
        const char* arguments;
        bool ok;
        const char* settings;  // "name=value;" in name order
        const char* error;
    };
    // Numbers within 1e-9 of a whole number and below 1e15 in size are written without decimals,
    // so 2.0000000000001 becomes 2. The rest get up to 17 significant digits: 0.1 shows its
    // nearest double, 0.10000000000000001, and 1e20 stays in exponent form. 1e15 is just past the
    // limit, yet prints the same digits either way. A null member is left out, so the command's
    // default can apply.
    const Case cases[] = {
        {"null", true, "", ""},
        {"{}", true, "", ""},
        {R"({"a":true,"b":false})", true, "a=true;b=false;", ""},
        {R"({"n":3,"f":2.5,"t":0.1,"big":1e20,"neg":-7,"near":2.0000000000001})", true,
         "big=1e+20;f=2.5;n=3;near=2;neg=-7;t=0.10000000000000001;", ""},
        {R"({"huge":1e15})", true, "huge=1000000000000000;", ""},
        {R"({"s":"text with spaces","Upper":"kept as given"})", true, "Upper=kept as given;s=text with spaces;", ""},
        {R"({"skip":null,"k":1})", true, "k=1;", ""},
        {"[]", false, "", "arguments must be an object"},
        {"\"x\"", false, "", "arguments must be an object"},
        {"5", false, "", "arguments must be an object"},
        {R"({"a":1,"o":{"x":1},"z":2})", false, "a=1;", "`o` should be a number, true/false or text"},
        {R"({"l":[1]})", false, "", "`l` should be a number, true/false or text"},
    };
    for (const Case& c : cases) {
        cmd::SettingTexts settings;
        std::string error;
        EXPECT_EQ(ArgumentsToSettings(Json(c.arguments), settings, error), c.ok) << c.arguments;
        std::string flat;
        for (const auto& [k, v] : settings) flat += k + "=" + v + ";";
        // Compared for failures too: with a, o and z given, a=1 is kept, the object in o stops the
        // reading and z is not reached.
        EXPECT_EQ(flat, c.settings) << c.arguments;
        EXPECT_EQ(error, c.error) << c.arguments;
    }
}

TEST_F(ToolCalls, ResultsOfCommands) {
    // The highest access among the test commands, so no case here is refused for its level.
    server.level = 3;
    struct Case {
        const char* params;
        const char* result;
    };
    // Missing arguments, null arguments and a null steps all leave the setting out, so game.move
    // runs with its default of 1. A command with no text or data gets "Done." or "Failed.". Data
    // is written as JSON after the text on a new line, or alone when the text is empty, as in the
    // bare case.
    const Case cases[] = {
        {R"({"name":"game_move","arguments":{"steps":4}})",
         R"({"content":[{"type":"text","text":"moved 4"}],"isError":false})"},
        {R"({"name":"game_move","arguments":null})", R"({"content":[{"type":"text","text":"moved 1"}],"isError":false})"},
        {R"({"name":"game_move"})", R"({"content":[{"type":"text","text":"moved 1"}],"isError":false})"},
        {R"({"name":"game_move","arguments":{"steps":null}})",
         R"({"content":[{"type":"text","text":"moved 1"}],"isError":false})"},
        {R"({"name":"level_edit"})", R"({"content":[{"type":"text","text":"Done."}],"isError":false})"},
        {R"({"name":"script_run_all"})", R"({"content":[{"type":"text","text":"Failed."}],"isError":true})"},
        {R"({"name":"info_data"})",
         R"({"content":[{"type":"text","text":"here\n{\"n\":3}"}],"structuredContent":{"n":3},"isError":false})"},
        {R"({"name":"info_data","arguments":{"kind":"bare"}})",
         R"({"content":[{"type":"text","text":"{\"n\":3}"}],"structuredContent":{"n":3},"isError":false})"},
        {R"({"name":"info_data","arguments":{"kind":"array"}})",
         R"({"content":[{"type":"text","text":"here\n[]"}],"isError":false})"},
        {R"({"name":"info_data","arguments":{"picture":true}})",
         R"({"content":[{"type":"text","text":"here\n{\"n\":3}"},{"type":"image","data":"iVBORw0K","mimeType":"image/png"}],)"
         R"("structuredContent":{"n":3},"isError":false})"},
        {R"({"name":"game_move","arguments":{"steps":"lots"}})", nullptr},  // the registry's refusal
    };
    for (const Case& c : cases) {
        const json::Value result = Call(c.params);
        if (c.result) {
            EXPECT_EQ(json::ToText(result), c.result) << c.params;
        } else {
            // The word "lots" passes the conversion, which accepts any text, and is refused
            // because steps is an Int. The wording belongs to the registry, so the test asks just
            // for some text.
            EXPECT_TRUE(result["isError"].AsBool()) << c.params;
            EXPECT_FALSE(result["content"][0]["text"].AsString().empty());
        }
    }
}

TEST_F(ToolCalls, RefusalsByLevel) {
    // The names are global and can be changed, so the test sets its own for levels 1 and 2 to
    // compare whole sentences, and keeps the old pointers to put back at the end.
    const char* const saved[] = {cmd::AccessLevelNames[1], cmd::AccessLevelNames[2]};
    cmd::AccessLevelNames[1] = "play";
    cmd::AccessLevelNames[2] = "edit";
    struct Case {
        std::uint8_t level;
        const char* tool;
        const char* refusal;  // empty: allowed
    };
    // The first three cases sit one level below what the command needs; level_edit at 2 shows that
    // an equal level is enough. The window command is refused even at 7, because that rule comes
    // before the level.
    const Case cases[] = {
        {0, "game_move", "Move needs \"play\" access, and the player has allowed \"watch\". They can change it in Game > AI access."},
        {1, "level_edit", "Edit a level needs \"edit\" access, and the player has allowed \"play\". They can change it in Game > AI access."},
        {2, "script_run_all", "Run everything needs \"full\" access, and the player has allowed \"edit\". They can change it in Game > AI access."},
        {0, "info_look", ""},
        {2, "level_edit", ""},
        {3, "view_window", "view.window isn't available to AIs."},
        {7, "view_window", "view.window isn't available to AIs."},
    };
    for (const Case& c : cases) {
        server.level = c.level;
        reported.clear();
        beforeRun.clear();
        commands.runs.clear();
        const json::Value result = Call((std::string(R"({"name":")") + c.tool + R"(","arguments":{}})").c_str());
        // Refused and completed calls are both reported once. This stops the test when the report
        // is missing, since reported[0] is read below.
        ASSERT_EQ(reported.size(), 1u);
        if (*c.refusal) {
            json::Value expected = json::Value::Object();
            // Set hands back the stored array, so the text is appended inside expected. Comparing
            // the whole value also proves that a refusal carries nothing but content and isError.
            expected.Set("content", json::Value::Array()).Append(TextContent(c.refusal));
            expected.Set("isError", true);
            EXPECT_EQ(result, expected) << c.tool;
            EXPECT_FALSE(reported[0].ok);
            EXPECT_EQ(reported[0].text, c.refusal);
            EXPECT_TRUE(beforeRun.empty());
            EXPECT_TRUE(commands.runs.empty());
        } else {
            EXPECT_EQ(beforeRun.size(), 1u) << c.tool;
        }
    }
    // A level above 3 is named as full.
    cmd::Command high = *commands.registry.Find("script.run_all");
    // Changes a copy, so the registered command keeps its access of 3. The check compares the
    // numbers, 3 against 5, and refuses although both levels print the same name.
    high.access = 5;
    std::string why;
    server.level = 3;
    EXPECT_FALSE(server.CheckAccess(high, why));
    EXPECT_NE(why.find("needs \"full\" access, and the player has allowed \"full\""), std::string::npos) << why;
    cmd::AccessLevelNames[1] = saved[0];
    cmd::AccessLevelNames[2] = saved[1];
}

// "{"k0":0,"k1":1,...}" with count members, after the ones given.
std::string ManyArguments(const std::string& given, std::size_t count) {
    std::string text = "{" + given;
    for (std::size_t i = 0; i < count; ++i) {
        // A length above 1 means that something follows the opening brace. With nothing given, k0
        // therefore gets no comma before it; after "steps":4 it does.
        if (text.size() > 1) text += ',';
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

// Arguments with more members than the command has settings are refused on their count before
// any is read or the command is told of: the refusal is the call's report and its result.
TEST_F(ToolCalls, MoreArgumentsThanTheCommandHasAreRefusedBeforeTheyAreRead) {
    // The count is checked only for a call that the access level allows, so a lower level would
    // bring a different refusal for game_move.
    server.level = 3;
    const std::string moveSettings = " Its settings are: steps or note";
    const struct Case {
        const char* tool;
        std::string arguments;
        std::string refusal;  // empty: runs
    } cases[] = {
        {"game_move", R"({"steps":4,"note":"a"})", ""},
        {"game_move", R"({"steps":4,"note":"a","x":1})", "game.move takes at most 2 settings, but was given 3." + moveSettings},
        {"game_move", R"({"steps":null,"note":null,"x":null})",
         "game.move takes at most 2 settings, but was given 3." + moveSettings},
        {"game_move", ManyArguments(R"("steps":4)", 100000),
         "game.move takes at most 2 settings, but was given 100001." + moveSettings},
        {"info_look", "{}", ""},
        {"info_look", R"({"level":1})", "info.look takes no settings, but was given `level`"},
        {"info_look", ManyArguments("", 100000), "info.look takes no settings, but was given `k0` and 99999 more"},
    };
    for (const Case& c : cases) {
        reported.clear();
        beforeRun.clear();
        commands.runs.clear();
        const json::Value result = Call((R"({"name":")" + std::string(c.tool) + R"(","arguments":)" + c.arguments + "}").c_str());
        ASSERT_EQ(reported.size(), 1u) << c.tool;
        // A case without a refusal text is expected to succeed, so ok must match whether that text
        // is empty.
        EXPECT_EQ(reported[0].ok, c.refusal.empty()) << c.refusal;
        if (c.refusal.empty()) {
            EXPECT_EQ(commands.runs.size(), 1u) << c.arguments;
            continue;
        }
        EXPECT_EQ(result["content"][0]["text"].AsString(), c.refusal);
        EXPECT_TRUE(result["isError"].AsBool());
        EXPECT_EQ(reported[0].text, c.refusal);
        EXPECT_TRUE(beforeRun.empty()) << c.refusal;
        EXPECT_TRUE(commands.runs.empty()) << c.refusal;
    }
}

// A fired trigger's line with more settings than its command has never reaches the command.
TEST_F(ToolCalls, ATriggerLineWithTooManySettingsIsRefused) {
    Trigger trigger;
    // Grants the highest access the test commands need, so the number of settings is what stops
    // the line.
    trigger.access = 3;
    trigger.event = "result";
    // The name x is unknown to game.move, but the refusal speaks of three settings against two,
    // because the count is checked before the names.
    trigger.run = "game.move steps=1 note=a x=1";
    const json::Value result = RunTrigger(server, trigger);
    EXPECT_EQ(result["content"][0]["text"].AsString(),
              "game.move takes at most 2 settings, but was given 3. Its settings are: steps or note");
    EXPECT_TRUE(commands.runs.empty());
}

TEST_F(ToolCalls, EveryCallThatReachesACommandIsReported) {
    // Just enough for game.move, which needs 1, and for info.look, which needs 0.
    server.level = 1;
    Call(R"({"name":"game_move","arguments":{"note":"go on","steps":2.0}})");
    // An array counts as no members, so it passes the count check and is refused by the
    // conversion.
    Call(R"({"name":"game_move","arguments":[1,2]})");
    // Two members are within the limit of game.move, so the object in where is found while the
    // arguments are read.
    Call(R"({"name":"game_move","arguments":{"steps":4,"where":{"x":1}}})");
    Call(R"({"name":"info_look"})");
    ASSERT_EQ(reported.size(), 4u);

    EXPECT_EQ(reported[0].tool, "game_move");
    // The line follows the order of the command's own settings: steps comes first although note
    // was sent first and sorts first. The number 2.0 is written as 2, and the text with a space
    // gets quotes.
    EXPECT_EQ(reported[0].line, "game.move steps=2 note=\"go on\"");
    EXPECT_TRUE(reported[0].ok);
    EXPECT_FALSE(reported[0].readOnly);
    EXPECT_EQ(reported[0].text, "moved 2");
    EXPECT_EQ(reported[0].client, "Tester");

    // An array of arguments runs nothing; an object argument stops with what came before it.
    EXPECT_FALSE(reported[1].ok);
    EXPECT_EQ(reported[1].text, "arguments must be an object");
    EXPECT_EQ(reported[1].line, "game.move");
    EXPECT_FALSE(reported[2].ok);
    EXPECT_EQ(reported[2].text, "`where` should be a number, true/false or text");
    EXPECT_EQ(reported[2].line, "game.move steps=4");

    EXPECT_TRUE(reported[3].readOnly);
    // The two calls with unusable arguments are missing here, because the conversion fails before
    // beforeRun is called.
    EXPECT_EQ(beforeRun, (std::vector<std::string>{"game.move", "info.look"}));
    EXPECT_EQ(commands.runs.size(), 2u);
}

TEST_F(ToolCalls, UnknownToolsAndTheToolHandler) {
    // Starts as false, so the check below proves that the server sets it. CallTool is used
    // directly because Call treats a protocol error as a failure.
    bool protocolError = false;
    int code = 0;
    std::string message;
    EXPECT_TRUE(server.CallTool(Json(R"({"name":"game.move"})"), protocolError, code, message).IsNull());
    EXPECT_TRUE(protocolError);
    // The JSON-RPC code for invalid params.
    EXPECT_EQ(code, -32602);
    EXPECT_EQ(message, "Unknown tool: game.move; did you mean `game_move`?");
    // The server returns before it fills in a CallInfo, so an unknown tool leaves no report.
    EXPECT_TRUE(reported.empty());

    // The tools' texts write commands with dots; a near miss is answered with the tool meant.
    const std::pair<const char*, const char*> nearMisses[] = {
        {"info.look", "Unknown tool: info.look; did you mean `info_look`?"},
        {"game_mvoe", "Unknown tool: game_mvoe; did you mean `game_move`?"},
        {"Game_Move", "Unknown tool: Game_Move; did you mean `game_move`?"},
        {"script.run.all", "Unknown tool: script.run.all; did you mean `script_run_all`?"},
        {"nope", "Unknown tool: nope"},
        {"", "Unknown tool: "},
    };
    // The asked name goes through ToolName before the comparison, so script.run.all is looked up
    // as script_run_all. The message quotes the name as it was sent, and ends there when no tool
    // is near enough.
    for (const auto& [tool, text] : nearMisses) {
        json::Value params = json::Value::Object();
        params.Set("name", tool);
        server.CallTool(params, protocolError, code, message);
        EXPECT_EQ(message, text) << tool;
    }

    // By name, an unknown tool is a failed result instead.
    EXPECT_EQ(json::ToText(server.CallToolByName("nope", json::Value())),
              R"({"content":[{"type":"text","text":"Unknown tool: nope"}],"isError":true})");
    // By name, arguments that are not an object count as none.
    EXPECT_EQ(server.CallToolByName("game_move", Json("[1]"))["content"][0]["text"].AsString(), "moved 1");

    // A tool handler that takes the call skips the access check and every callable.
    server.level = 0;
    // The game_move run by name above was reported, so the records are emptied before the handler
    // is tested.
    reported.clear();
    beforeRun.clear();
    // Gets the tool name as sent and the unconverted arguments. Returning true makes result the
    // reply as it stands, which is why the expected JSON has neither content nor isError;
    // returning false lets the usual path go on.
    server.toolHandler = [](const std::string& tool, const json::Value& args, json::Value& result) {
        if (tool != "script_run_all") return false;
        result = json::Value::Object();
        result.Set("handled", args["x"]);
        return true;
    };
    EXPECT_EQ(json::ToText(Call(R"({"name":"script_run_all","arguments":{"x":9}})")), R"({"handled":9})");
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(beforeRun.empty());
    EXPECT_TRUE(Call(R"({"name":"game_move"})")["isError"].AsBool());  // declined: the level rule holds
}

}  // namespace
}  // namespace vesk::mcp

namespace vesk::mcp {
namespace {

// The level comes from the trigger's access, and the reported client is built from by and event:
// "Claude" and "line" give "Claude, when line", and an empty by gives "a trigger".
TEST_F(ToolCalls, AFiredTriggerRunsAtTheLevelAndUnderTheNameOfWhoSetIt) {
    struct Case {
        std::string run;
        std::uint8_t access;
        std::string by;
        std::string text;  // empty: not compared
        bool isError;
        const char* client;
    };
    // A null client means that no report is expected: neither a line that does not read nor an
    // unknown tool gets as far as a command. Level 1 is named through AccessLevelName, since this
    // test does not set that name itself.
    const Case cases[] = {
        {"game.move steps=3", 1, "Claude", "moved 3", false, "Claude, when line"},
        {"game.move steps=3", 0, "", "Move needs \"" + cmd::AccessLevelName(1) + "\" access, and the player has allowed \"watch\". They can change it in Game > AI access.",
         true, "a trigger, when line"},
        {"game.move steps=\"3", 3, "x", "", true, nullptr},  // a line that does not read
        {"nothing.here", 3, "x", "Unknown tool: nothing_here", true, nullptr},
    };
    for (const Case& c : cases) {
        reported.clear();
        Trigger trigger;
        trigger.event = "line";
        trigger.run = c.run;
        trigger.access = c.access;
        trigger.by = c.by;
        const json::Value result = RunTrigger(server, trigger);
        EXPECT_EQ(result["isError"].AsBool(), c.isError) << c.run;
        if (!c.text.empty()) {
            EXPECT_EQ(result["content"][0]["text"].AsString(), c.text) << c.run;
        }
        if (c.client) {
            ASSERT_EQ(reported.size(), 1u) << c.run;
            EXPECT_EQ(reported[0].client, c.client);
        } else {
            EXPECT_TRUE(reported.empty()) << c.run;
        }
    }
    // A trigger whose run is left unset has nothing to call, and gives a null value instead of a
    // failed result.
    Trigger quiet;
    quiet.event = "line";
    EXPECT_TRUE(RunTrigger(server, quiet).IsNull());
}

// Commands an AI runs, directly or through a trigger, and whatever they run in turn, know the
// caller is from outside; the player's own runs don't.
TEST_F(ToolCalls, CommandsRunForAnAiKnowTheCallerIsFromOutside) {
    // The handlers below refer to this local, so the probe commands may run only while this test
    // body does.
    std::vector<bool> outside;
    cmd::Command probe;
    probe.name = "probe.caller";
    probe.title = "Probe";
    probe.access = 0;
    probe.handler = [&](const cmd::Args&) {
        outside.push_back(commands.registry.OutsideCaller());
        return cmd::Result::Ok("probed");
    };
    // Added straight to the registry, so these runs do not appear in commands.runs. The variable
    // is still needed afterwards as the pattern for the nested command.
    commands.registry.Add(probe);
    cmd::Command nested = probe;
    nested.name = "probe.nested";
    // Runs the probe from inside another command. Only the inner probe writes to outside, so one
    // nested call adds one entry.
    nested.handler = [&](const cmd::Args&) { return commands.registry.RunMacro("probe.caller"); };
    commands.registry.Add(nested);

    ASSERT_FALSE(Call(R"({"name":"probe_caller"})")["isError"].AsBool());
    ASSERT_FALSE(Call(R"({"name":"probe_nested"})")["isError"].AsBool());
    Trigger trigger;
    trigger.event = "line";
    trigger.run = "probe.caller";
    ASSERT_FALSE(RunTrigger(server, trigger)["isError"].AsBool());
    // Stands for the player's own run: the line goes to the registry without passing through the
    // server.
    ASSERT_TRUE(commands.registry.RunLine("probe.nested").ok);
    // In order of the calls: direct, nested, by trigger, and the player's nested run.
    EXPECT_EQ(outside, (std::vector<bool>{true, true, true, false}));
    // The mark must end with each outside run, or the player's next command would be taken for an
    // AI's.
    EXPECT_FALSE(commands.registry.OutsideCaller());
}

// What an AI hears never names the player's account: the home folder in a command's text
// (a path in the user folder) is written "~", and a folder that only starts the same is left.
TEST_F(ToolCalls, TheHomeFolderIsNeverQuotedToAnAi) {
    const char* old = std::getenv("HOME");
    // Copied before setenv, which may make the text behind the pointer invalid. From then on old
    // is used just to tell whether HOME was set.
    const std::string kept = old != nullptr ? old : "";
    // The slash at the end is dropped before the search, so /home/alice is what gets replaced and
    // the slash after ~ in the reply comes from the path itself.
    setenv("HOME", "/home/alice/", 1);
    commands.Add("script.read", "Read", 0, true, [](const cmd::Args&) {
        return cmd::Result::Error("Can't read /home/alice/.local/share/Game/Scripts/a.lua or /home/alicia/b.lua.");
    });
    const json::Value result = Call(R"({"name":"script_read"})");
    EXPECT_EQ(result["content"][0]["text"].AsString(), "Can't read ~/.local/share/Game/Scripts/a.lua or /home/alicia/b.lua.");
    // The report takes the command's text as it came, and only the reply has the home folder
    // replaced.
    EXPECT_EQ(reported.back().text, "Can't read /home/alice/.local/share/Game/Scripts/a.lua or /home/alicia/b.lua.")
        << "the player's own log keeps the path";
    // HOME belongs to the whole process, so later tests would see the change. An unset variable is
    // removed again, because setting it to empty text would not be the same.
    if (old != nullptr) {
        setenv("HOME", kept.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
}  // namespace vesk::mcp
