/*
 * Checks the parts of ScriptTools that work without a script engine: running command lines,
 * splitting printed text into console lines, making labels and quoted strings, and telling whether
 * a script uses the engine's API alone. The command tests share a fixture with a registry of two
 * commands whose outcomes are known, and its host callbacks write into vectors, so what the player
 * would see and hear is compared as plain data. The other tests need neither registry nor host and
 * set or read the fields of a bare ScriptTools directly.
 */
#include "engine/script/tools/script_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/registry.h"

namespace vesk::app {
namespace {

// A tools block over a registry with one command that succeeds and one that fails, with a
// host that records what it was asked to show and play.
struct ToolsFixture : ::testing::Test {
    void SetUp() override {
        cmd::Command ok;
        ok.name = "demo.ok";
        ok.handler = [](const cmd::Args&) { return cmd::Result::Ok("fine"); };
        registry.Add(ok);
        cmd::Command bad;
        bad.name = "demo.bad";
        bad.handler = [](const cmd::Args&) { return cmd::Result::Error("it broke"); };
        registry.Add(bad);
        tools.registry = &registry;
        tools.host.showNotice = [this](const std::string& text) { notices.push_back(text); };
        tools.host.playUiSound = [this](const std::string& name) { sounds.push_back(name); };
    }

    // Declared before tools, which holds a pointer to it, so it is destroyed after them.
    cmd::Registry registry;
    ScriptTools tools;
    std::vector<std::string> notices;
    std::vector<std::string> sounds;
};

TEST_F(ToolsFixture, RunLineShowsAFailureOnceAndPassesResultsThrough) {
    const cmd::Result good = tools.RunLine("demo.ok");
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.text, "fine");
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(sounds.empty());

    const cmd::Result bad = tools.RunLine("demo.bad");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(notices, std::vector<std::string>{"it broke"});
    EXPECT_EQ(sounds, std::vector<std::string>{"ui_error"});

    // A comment or an empty line succeeds without a word.
    EXPECT_TRUE(tools.RunLine("").ok);
    EXPECT_TRUE(tools.RunLine("# nothing").ok);
    // Still the one notice from demo.bad.
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ToolsFixture, RunLineWithAnEmptyHostStillAnswers) {
    // With no callbacks set, RunLine must leave out the notice and the sound and still return the
    // failure.
    tools.host = {};
    EXPECT_FALSE(tools.RunLine("demo.nothing").ok);
    EXPECT_TRUE(tools.RunLine("demo.ok").ok);
    // These tools have no registry either: the answer is a failed result, not a crash.
    ScriptTools none;
    EXPECT_FALSE(none.RunLine("demo.ok").ok);
}

TEST(ScriptToolsPrint, SplitsAtLineFeedsKeepingEmptyPieces) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A text with n line feeds gives n + 1 pieces, so "one\n" ends in an empty one, and a carriage
    // return stays in its piece. The last text is given its length, 5, because a plain literal
    // would stop at the first zero byte.
    const std::vector<Case> cases = {
        {"", {""}},
        {"one", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\n", {"one", ""}},
        {"a\r\nb", {"a\r", "b"}},
        // A NUL byte would end the line where it is drawn: it shows as "\0".
        {std::string("a\0b\n\0", 5), {"a\\0b", "\\0"}},
    };
    for (const Case& c : cases) {
        ScriptTools tools;
        tools.Print(c.text, ScriptTools::kError);
        std::vector<std::string> got;
        for (const ScriptTools::ConsoleLine& line : tools.consoleLines) {
            got.push_back(line.text);
            EXPECT_EQ(line.kind, ScriptTools::kError);
        }
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_TRUE(tools.scrollToEnd);
    }
}

TEST(ScriptToolsPrint, KeepsTheNewest2000Lines) {
    ScriptTools tools;
    // 2001 lines, one more than are kept, so only the oldest, "0", drops out.
    for (int i = 0; i < 2001; ++i) tools.Print(std::to_string(i), ScriptTools::kOutput);
    ASSERT_EQ(tools.consoleLines.size(), 2000u);
    EXPECT_EQ(tools.consoleLines.front().text, "1");
    EXPECT_EQ(tools.consoleLines.back().text, "2000");
}

TEST(ScriptToolsTexts, SourceLabelsAndQuotedStrings) {
    // Only the exact lower-case prefixes with their colon are turned into labels; other owners
    // pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"script:x.luau", "Script: x.luau"}, {"plugin:foo", "Plugin: foo"}, {"script:", "Script: "},
        {"trigger", "trigger"},               {"Script:x", "Script:x"},
    };
    for (const auto& [owner, label] : labels) EXPECT_EQ(SourceLabel(owner), label) << owner;

    // Each backslash and each quote gets a backslash before it: the 8 characters of say "hi"
    // become 12 with the outer quotes.
    const std::vector<std::pair<std::string, std::string>> quotes = {
        {"", "\"\""},
        {"C:\\Users\\me\\a.luau", "\"C:\\\\Users\\\\me\\\\a.luau\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& [text, quoted] : quotes) EXPECT_EQ(QuoteLuauString(text), quoted) << text;
}

TEST(ScriptToolsApi, EngineOnlyNeedsAParsedScriptThatNamesNothingElse) {
    ScriptTools tools;
    // Nothing has been parsed yet, and an unknown script doesn't count as engine-only.
    EXPECT_FALSE(tools.UsesEngineApiOnly());
    tools.apiUse.parsed = true;
    EXPECT_TRUE(tools.UsesEngineApiOnly());
    tools.apiUse.runTimeNames = true;
    EXPECT_FALSE(tools.UsesEngineApiOnly());
    // Put back so that the plugin name alone has to turn the answer to false.
    tools.apiUse.runTimeNames = false;
    tools.apiUse.plugin = {"myplugin.go"};
    EXPECT_FALSE(tools.UsesEngineApiOnly());
}

}  // namespace
}  // namespace vesk::app
