// The Scripts menu's runs and recent scripts, and the macro recorder as the menu switches it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/foundation/files.h"
#include "engine/script/plugins/macro_recorder.h"
#include "engine/script/tools/tests/plugin_tools_fixture.h"

namespace vesk::app::testing {
namespace {

TEST_F(PluginToolsTest, MenuRunsShowTheirOutcome) {
    const struct {
        const char* line;
        bool pluginItem;
        std::vector<std::string> notices;
        std::vector<std::string> sounds;
    } cases[] = {
        {"game.start level=2", false, {"Level 2 started."}, {}},
        {"game.fail", false, {"no game is being played"}, {"ui_error"}},
        {"game.fail", true, {"no game is being played"}, {"ui_error"}},
        {"game.line", true, {"The line is drawn."}, {}},
        {"board.quiet", true, {}, {}},  // a plugin item that says nothing shows nothing
    };
    registry.Add(Make("board.quiet", [](const cmd::Args&) { return cmd::Result(); }));
    for (const auto& c : cases) {
        notices.clear();
        sounds.clear();
        tools.RunMenuLine(c.line, c.pluginItem);
        EXPECT_EQ(notices, c.notices) << c.line;
        EXPECT_EQ(sounds, c.sounds) << c.line;
    }
}

TEST_F(PluginToolsTest, RecentScriptsKeepTenNewestFirstWithoutRepeats) {
    for (int i = 1; i <= 11; ++i) tools.RememberRecentScript("/s/" + std::to_string(i) + ".luau");
    tools.RememberRecentScript("/s/5.luau");
    ASSERT_EQ(settings.recentScript.size(), 10u);
    EXPECT_EQ(settings.recentScript[0], "/s/5.luau");
    EXPECT_EQ(settings.recentScript[1], "/s/11.luau");
    EXPECT_EQ(settings.recentScript[9], "/s/2.luau");
    Settings saved;
    saved.Load();
    EXPECT_EQ(saved.recentScript, settings.recentScript);
}

TEST_F(PluginToolsTest, TheRecorderSavesAMacroThatPlaysBackTheSameLines) {
    tools.ToggleMacroRecording();
    tools.ToggleMacroRecording();
    EXPECT_TRUE(dialogs.empty());

    tools.ToggleMacroRecording();
    ASSERT_TRUE(registry.RunLine("game.start level=3").ok);
    ASSERT_FALSE(registry.RunLine("game.fail").ok);  // a failed run isn't written down
    ASSERT_TRUE(engine.Run("qz.game.start{level = 9}", "s", 1).ok);  // nor one a script runs
    ASSERT_TRUE(registry.RunLine("game.line cells=\"0,8 1,8\n2,8\"").ok);
    dialogAnswer = (ScriptsFolder() / "two.macro").string();
    tools.ToggleMacroRecording();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].fileName, "my_macro.macro");
    EXPECT_EQ(dialogs[0].startFolder, ScriptsFolder().string());
    EXPECT_EQ(notices, (std::vector<std::string>{kRecordingNotice, kNothingRecorded, kRecordingNotice,
                                                 "Saved 2 lines to two.macro"}));

    std::string text;
    ASSERT_TRUE(ReadFile(ScriptsFolder() / "two.macro", text));
    EXPECT_EQ(text, "# Recorded level 3, score 120\ngame.start level=3\ngame.line cells=\"0,8 1,8\\\n2,8\"\n");
    starts.clear();
    EXPECT_TRUE(registry.RunMacro(text).ok);
    EXPECT_EQ(starts, std::vector<std::string>{"3"});
}

// A game of no series keeps its shared folders inside its own: "My scripts" lists each
// script once, not a second time as shared, and there is no folder to move a script to.
TEST_F(PluginToolsTest, MyScriptsListsEachScriptOnceWhenTheSharedFolderIsTheGamesOwn) {
    ASSERT_TRUE(SeparateSharedScriptsFolder().empty()) << "the engine's own record names no series";
    for (const char* name : {"tidy.luau", "count.luau", "old.lua", "notes.txt"}) {
        WriteFile(ScriptsFolder() / name, "print(1)\n");
    }
    std::vector<std::string> labels;
    for (const auto& [label, file] : tools.MyScripts()) {
        labels.push_back(label);
        EXPECT_EQ(file, ScriptsFolder() / label);
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"count.luau", "tidy.luau"}));

    const std::filesystem::path file = ScriptsFolder() / "tidy.luau";
    tools.OpenScript(file);
    tools.apiUse.parsed = true;  // as its check finds: it names nothing but the Engine API
    ASSERT_TRUE(tools.UsesEngineApiOnly());
    tools.MoveToShared();
    EXPECT_EQ(tools.scriptPath, file);
    EXPECT_TRUE(messages.empty()) << "no talk of a name already taken in the shared folder";
}

}  // namespace
}  // namespace vesk::app::testing
