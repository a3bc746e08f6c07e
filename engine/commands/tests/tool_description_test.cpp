/*
 * Checks how commands are described as tools: Schema turns a command's parameters into a JSON
 * schema, ToolEntry puts that beside a name, title and hints, and CommandForTool leads from a tool
 * name back to a command. JSON is compared as text, so the order of members counts as much as
 * their content. The last test covers the reading and naming of access levels, which go through a
 * global table of names that the test changes and puts back.
 */
#include <gtest/gtest.h>

#include "engine/commands/access_levels.h"
#include "engine/commands/registry.h"
#include "engine/commands/tool_description.h"

namespace vesk::cmd {
namespace {

std::string Compact(const json::Value& value) { return json::ToText(value); }

// Wraps one parameter in a command so that Schema can be called on it; the command's name plays no
// part in the expected properties.
Command WithParam(Param p) {
    Command c;
    c.name = "test.one";
    c.params.push_back(std::move(p));
    return c;
}

// A limit of 1e9 or -1e9 counts as no limit and is left out: 1 to 1e9 gives only a minimum, -1e9
// to 5 only a maximum. The default is added to the description, except for a required parameter,
// as the second Bool row shows.
TEST(SchemaTest, PropertiesByType) {
    Param choice("speed", ParamType::Choice, "How fast", "1", false);
    // The choices are filled in after construction. The last row leaves them empty and still gets
    // an enum, with nothing in it.
    choice.choices = {"pause", "1", "2", "4"};
    struct Case {
        Param param;
        const char* property;
    } cases[] = {
        {Param("n", ParamType::Int, "", "", false), R"j({"type":"integer","description":""})j"},
        {Param("n", ParamType::Int, "Level", "1", false, 1, 1e9),
         R"j({"type":"integer","description":"Level (default 1)","minimum":1})j"},
        {Param("n", ParamType::Int, "Level", "", false, -1e9, 5), R"j({"type":"integer","description":"Level","maximum":5})j"},
        {Param("h", ParamType::Number, "Hours", "", true, 0, 24),
         R"j({"type":"number","description":"Hours","minimum":0,"maximum":24})j"},
        {Param("h", ParamType::Number, "Rate", "0.5", false, -0.5, 2.5),
         R"j({"type":"number","description":"Rate (default 0.5)","minimum":-0.5,"maximum":2.5})j"},
        {Param("b", ParamType::Bool, "Hint", "false", false), R"j({"type":"boolean","description":"Hint (default false)"})j"},
        {Param("b", ParamType::Bool, "Hint", "false", true), R"j({"type":"boolean","description":"Hint"})j"},
        {Param("t", ParamType::Text, "Name", "", false), R"j({"type":"string","description":"Name"})j"},
        {Param("t", ParamType::OtherText, "Path", "", false), R"j({"type":"string","description":"Path"})j"},
        {Param("c", ParamType::Colour, "Tint", "#FFFFFF", false),
         R"j({"type":"string","description":"Tint (default #FFFFFF)","pattern":"^#[0-9A-Fa-f]{6}$"})j"},
        {choice, R"j({"type":"string","description":"How fast (default 1)","enum":["pause","1","2","4"]})j"},
        {Param("e", ParamType::Choice, "", "", false), R"j({"type":"string","description":"","enum":[]})j"},
    };
    for (const Case& c : cases) {
        json::Value schema = Schema(WithParam(c.param));
        EXPECT_EQ(Compact(schema["properties"][c.param.name.c_str()]), c.property) << c.param.name;
    }
}

// Properties and `required` both keep the order in which the parameters were added. The optional
// seed is missing from `required`, and a command without parameters has no `required` member at
// all.
TEST(SchemaTest, WholeSchemaOrderAndRequired) {
    Command none;
    none.name = "info.game";
    EXPECT_EQ(Compact(Schema(none)), R"j({"type":"object","properties":{},"additionalProperties":false})j");

    Command start;
    start.name = "game.start";
    start.params.emplace_back("level", ParamType::Int, "Level", "", true, 1, 234);
    start.params.emplace_back("seed", ParamType::Int, "Seed", "", false);
    start.params.emplace_back("name", ParamType::Text, "Who", "", true);
    EXPECT_EQ(Compact(Schema(start)),
              R"j({"type":"object","properties":{"level":{"type":"integer","description":"Level","minimum":1,)j"
              R"j("maximum":234},"seed":{"type":"integer","description":"Seed"},"name":{"type":"string",)j"
              R"j("description":"Who"}},"required":["level","name"],"additionalProperties":false})j");
}

// readOnly is looked at first: plugin.remove_all is destructive only when it isn't marked
// read-only. Otherwise the name decides, whether the telling word comes before or after the dot.
// Case matters, so staff.fire is destructive and staff.Fire isn't.
TEST(ToolEntryTest, NameTitleAndHints) {
    struct Case {
        const char* name;
        bool readOnly;
        const char* annotations;
    } cases[] = {
        {"game.start", false, R"j({"title":"T","destructiveHint":false})j"},
        {"info.game", true, R"j({"title":"T","readOnlyHint":true})j"},
        {"plugin.remove_all", true, R"j({"title":"T","readOnlyHint":true})j"},
        {"plugin.remove_all", false, R"j({"title":"T","destructiveHint":true})j"},
        {"fire.alarm", false, R"j({"title":"T","destructiveHint":true})j"},
        {"staff.fire", false, R"j({"title":"T","destructiveHint":true})j"},
        {"staff.Fire", false, R"j({"title":"T","destructiveHint":false})j"},
        {"when", false, R"j({"title":"T","destructiveHint":false})j"},
    };
    for (const Case& c : cases) {
        Command command;
        command.name = c.name;
        command.title = "T";
        command.description = "D";
        command.readOnly = c.readOnly;
        json::Value entry = ToolEntry(command);
        EXPECT_EQ(Compact(entry["annotations"]), c.annotations) << c.name;
        std::vector<std::string> keys;
        for (const json::Member& m : entry.Members()) keys.push_back(m.key);
        EXPECT_EQ(keys, (std::vector<std::string>{"name", "title", "description", "inputSchema", "annotations"}));
    }
    // Each dot is replaced, not just the first.
    Command nested;
    nested.name = "a.b.c";
    EXPECT_EQ(ToolEntry(nested)["name"].AsString(), "a_b_c");
}

// Turning dots into underscores can give two commands the same tool name. game.start and
// game_start both become game_start, and the one added first wins; view_picture wins over
// view.picture for the same reason. A name with a dot is no tool name, so when.list finds nothing.
// An empty string means there is no such tool.
TEST(ToolEntryTest, ToolNamesLeadBackToTheFirstCommandRegistered) {
    Registry registry;
    for (const char* name : {"game.start", "game_start", "when.list", "view_picture", "view.picture"}) {
        Command c;
        c.name = name;
        registry.Add(std::move(c));
    }
    EXPECT_EQ(CommandForTool("game_start", registry), "game.start");
    EXPECT_EQ(CommandForTool("view_picture", registry), "view_picture");
    EXPECT_EQ(CommandForTool("when_list", registry), "when.list");
    EXPECT_EQ(CommandForTool("when.list", registry), "");
    EXPECT_EQ(CommandForTool("game_stop", registry), "");
    EXPECT_EQ(CommandForTool("", registry), "");
}

TEST(AccessLevelsTest, ParseAccessReadsEitherNameInAnyCase) {
    // The table is shared by the whole process, so its pointers are kept here and copied back at
    // the end. This array needs as many places as the table has.
    const char* saved[4];
    std::copy(std::begin(AccessLevelNames), std::end(AccessLevelNames), saved);
    AccessLevelNames[1] = "play";
    AccessLevelNames[2] = "edit";
    struct Case {
        const char* text;
        int level;  // -1: refused
    } cases[] = {
        {"watch", 0}, {"play", 1}, {"manage", 1}, {"EDIT", 2}, {"Build", 2}, {"FULL", 3},
        {"", -1},     {"1", -1},   {"full ", -1}, {"admin", -1},
    };
    for (const Case& c : cases) {
        // 9 is no level, so finding it unchanged shows that a refused text leaves the output
        // alone.
        std::uint8_t level = 9;
        EXPECT_EQ(ParseAccess(c.text, level), c.level >= 0) << c.text;
        EXPECT_EQ(level, c.level >= 0 ? c.level : 9) << c.text;
    }
    EXPECT_EQ(AccessLevelName(1), "play");
    // A number past the end of the table reads as the highest level.
    EXPECT_EQ(AccessLevelName(7), "full");
    EXPECT_STREQ(DefaultAccessLevelNames[1], "manage");
    // Without this, later tests in the same program would see play and edit. The checks above are
    // EXPECTs, so a failed one still gets here.
    std::copy(std::begin(saved), std::end(saved), AccessLevelNames);
}

}  // namespace
}  // namespace vesk::cmd
