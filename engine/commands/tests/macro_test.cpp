#include <gtest/gtest.h>

#include "engine/commands/command_line.h"
#include "engine/commands/registry.h"

namespace vesk::cmd {
namespace {

// game.start (counts its runs) and say, which answers its text setting (possibly empty).
class MacroTest : public ::testing::Test {
protected:
    void SetUp() override {
        Command start;
        start.name = "game.start";
        start.handler = [this](const Args&) {
            ++starts;
            return Result::Ok("Started.");
        };
        registry.Add(std::move(start));
        Command say;
        say.name = "say";
        say.params.emplace_back("text", ParamType::Text, "", "", false);
        say.handler = [](const Args& args) { return Result::Ok(args.Get("text")); };
        registry.Add(std::move(say));
    }

    Registry registry;
    int starts = 0;
};

TEST_F(MacroTest, SummariesCountRunsAndKeepTheLastText) {
    struct Case {
        const char* macro;
        const char* text;
    } cases[] = {
        {"", "Ran 0 commands."},
        {"\n\n# only comments\n", "Ran 0 commands."},
        {"say text=hello", "Ran 1 command. Last: hello"},
        {"say text=first\nsay text=\"\"", "Ran 2 commands."},
        {"say text=first\r\n  say text=second  \r\n", "Ran 2 commands. Last: second"},
        {"game.start\nsay text=\"a b\"\n#say text=c", "Ran 2 commands. Last: a b"},
    };
    for (const Case& c : cases) {
        Result r = registry.RunMacro(c.macro);
        EXPECT_TRUE(r.ok) << c.macro;
        EXPECT_EQ(r.text, c.text) << c.macro;
    }
}

TEST_F(MacroTest, StopsAtTheFirstFailingLineCountingEveryLine) {
    Result r = registry.RunMacro("game.start\n\n# comment\ngame.strat\ngame.start");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "Line 4: There's no command `game.strat`; did you mean `game.start`?");
    EXPECT_EQ(starts, 1);  // the lines before stay run, the ones after never run
    EXPECT_EQ(registry.Depth(), 0);

    EXPECT_EQ(registry.RunMacro("say text=\"open").text,
              "Line 1: the quoted value for `text` never ends: add a closing \"");
    EXPECT_EQ(registry.RunMacro("say\nsay word=1").text,
              "Line 2: say has no setting `word`. Its settings are: text");
}

// A recorded line whose value holds line feeds spans several lines of the macro file and
// still plays back to the same value; the lines after it keep their numbers.
TEST_F(MacroTest, ValuesWithLineFeedsPlayBackAsRecorded) {
    const std::string values[] = {"one\ntwo", "ends in one\n", "\n", "\n\n  indented", "a \\\n\"b\" #c", "crlf\r\nx"};
    for (const std::string& value : values) {
        const std::string line = FormatLine("say", {{"text", value}}, nullptr);
        const Result r = registry.RunMacro("# Recorded no game\n" + line + "\n");
        EXPECT_TRUE(r.ok) << line;
        EXPECT_EQ(r.text, "Ran 1 command. Last: " + value) << line;
    }
    const std::string twoLines = FormatLine("say", {{"text", "a\nb"}}, nullptr);
    EXPECT_EQ(registry.RunMacro(twoLines + "\nsay word=1").text,
              "Line 3: say has no setting `word`. Its settings are: text");
    // A bare line feed inside quotes still ends the line, whose value then never ends.
    EXPECT_EQ(registry.RunMacro("say text=\"a\nb\"").text,
              "Line 1: the quoted value for `text` never ends: add a closing \"");
}

TEST_F(MacroTest, AFailureKeepsItsDataAndPicture) {
    Command picture;
    picture.name = "view.picture";
    picture.handler = [](const Args&) {
        Result r = Result::Error("no window");
        r.data = json::Value::Object();
        r.data.Set("why", "hidden");
        r.image = "png";
        return r;
    };
    registry.Add(std::move(picture));
    Result r = registry.RunMacro("say text=x\r\nview.picture\r\n");
    EXPECT_EQ(r.text, "Line 2: no window");
    EXPECT_EQ(r.data["why"].AsString(), "hidden");
    EXPECT_EQ(r.image, "png");
}

}  // namespace
}  // namespace vesk::cmd
