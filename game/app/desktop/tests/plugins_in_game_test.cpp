// Plugins in the game: found at start-up in this game's Plugins folder and run against the
// game's own commands and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/app/tests/ui_context.h"
#include "engine/foundation/files.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_documents.h"
#include "engine/script/live_api.h"
#include "engine/script/plugins/plugin_folders.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Runs plugins against a whole App: the fixture clears the Plugins folder and settings.ini in a
// private home, a test puts plugin folders in place, and Start adds the levels and wires
// scripting. The tests then act through the app's command registry, script tools and events, and
// read the outcome from the plugin records, the console lines and the session. Plugins that
// start-up is to find must be on disk before Start is called; the examples test adds its plugins
// afterwards instead.
class PluginsInGameTest : public ::testing::Test {
protected:
    PluginsInGameTest() {
        // The private home comes before any path is asked for, so the deletions below fall in it
        // and not in the real user's folders.
        vesk::testing::PrivateHome();
        RegisterDesktopGame();
        std::error_code ignored;
        fs::remove_all(vesk::app::PluginsFolder(), ignored);
        fs::remove(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"), ignored);
    }
    ~PluginsInGameTest() override {
        // A destructor must not throw, so a folder that can't be removed is only noted in the
        // error code.
        std::error_code ignored;
        fs::remove_all(vesk::app::PluginsFolder(), ignored);
    }
    // The game's start-up as far as scripting, with three levels to play.
    static void Start(App& a) {
        // The levels share one board and differ in number and id, level001 to level003; the id's
        // fixed zeros suit one-digit numbers only.
        for (int n = 1; n <= 3; ++n) {
            Level level = fixture::MakeLevel(fixture::kZigzag);
            level.number = n;
            level.id = "level00" + std::to_string(n);
            a.levels.push_back(level);
        }
        a.InitScripting();
    }
    App app;
};

// One name appears in four forms here: the title "Board Watch", the id "board-watch", the owner
// "plugin:board-watch" and, with underscores, the command "plugin.board_watch_start_again".
TEST_F(PluginsInGameTest, ThePluginTemplateLoadsAgainstTheGamesCommandsAndEvents) {
    std::string reason;
    const std::filesystem::path folder = app.plugins.Create(vesk::app::PluginsFolder(), "Board Watch", reason);
    ASSERT_FALSE(folder.empty()) << reason;
    // Its first line names the game by its title, as a modder knows it.
    std::ifstream file(folder / "main.luau");
    std::string main;
    std::getline(file, main);
    EXPECT_EQ(main, "-- Board Watch: a plugin for Orbalune.");
    Start(app);

    const vesk::script::Plugin* plugin = app.plugins.Find("board-watch");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->error, "");
    EXPECT_TRUE(plugin->loaded);
    ASSERT_EQ(plugin->menuItems.size(), 1u);
    EXPECT_EQ(plugin->menuItems[0].commandId, "plugin.board_watch_start_again");
    ASSERT_EQ(plugin->panels.size(), 1u);
    EXPECT_EQ(plugin->panels[0].title, "Board Watch");
    const std::vector<std::string> owners = app.scripts.Owners();
    EXPECT_NE(std::find(owners.begin(), owners.end(), "plugin:board-watch"), owners.end());  // the combo handler

    ASSERT_TRUE(app.registry.RunLine("game.start level=1").ok);
    // Read after the first start, so the plugin's command has to add exactly one more start to the
    // session.
    const std::int32_t starts = app.session.starts;
    const vesk::cmd::Result restart = app.registry.RunLine("plugin.board_watch_start_again");
    EXPECT_TRUE(restart.ok) << restart.text;
    EXPECT_EQ(app.session.starts, starts + 1);
}

// The examples the game ships (Scripts > Examples, and the Plugins window's "Add the examples")
// pass the checks against the game's own commands and events, run, and load.
TEST_F(PluginsInGameTest, TheShippedExamplesPassTheChecksRunAndLoad) {
    Start(app);
    ASSERT_TRUE(app.scriptTools.host.examplesFolder);
    EXPECT_EQ(app.scriptTools.host.examplesFolder().filename(), "examples") << "the content root's examples";
    const fs::path examples = fs::path(VESK_SOURCE_DIR) / "data" / "examples";
    // The examples are read from the source tree from here on, by this test and by
    // AddExamplePlugins alike. The path is captured by value because app outlives this function's
    // locals.
    app.scriptTools.host.examplesFolder = [examples] { return examples; };
    ASSERT_TRUE(app.registry.RunLine("game.start level=1").ok);

    // Each problem is added as a failure of its own, so one run lists them all with their script
    // and line.
    const auto expectNoProblems = [this](const std::string& where, const std::string& text) {
        const vesk::script::ScriptCheck check = vesk::script::CheckText(text, app.registry, app.scripts);
        for (const vesk::script::Diagnostic& problem : check.problems) {
            ADD_FAILURE() << where << ":" << problem.line << ": " << problem.message;
        }
    };

    const std::vector<std::string> scripts = vesk::ListFiles(examples / "scripts");
    // Without a least count, an empty or misplaced folder would pass, the loop having nothing to
    // check.
    EXPECT_GE(scripts.size(), 3u);
    for (const std::string& name : scripts) {
        std::string text;
        const fs::path file = examples / "scripts" / name;
        ASSERT_TRUE(vesk::ReadFile(file, text)) << name;
        expectNoProblems(name, text);
        // Quoting keeps a path with spaces or quotes in it one argument of the line.
        const std::string line = "script.run path=" + vesk::app::QuoteLuauString(file.string());
        const vesk::cmd::Result ran = app.scriptTools.RunLine(line);
        EXPECT_TRUE(ran.ok) << name << ": " << ran.text;
        // Handlers one example leaves behind must not hear what the next one does.
        app.scripts.StopAll();
    }

    app.scriptTools.AddExamplePlugins();
    const std::vector<std::string> plugins = vesk::ListFolders(examples / "plugins");
    EXPECT_GE(plugins.size(), 1u);
    // The folder's name is also the plugin's id, so each example folder must have become a loaded
    // plugin.
    for (const std::string& id : plugins) {
        const vesk::script::Plugin* plugin = app.plugins.Find(id);
        ASSERT_NE(plugin, nullptr) << id;
        EXPECT_TRUE(plugin->loaded) << id << ": " << plugin->error;
        std::string text;
        ASSERT_TRUE(vesk::ReadFile(examples / "plugins" / id / "main.luau", text)) << id;
        expectNoProblems(id + "/main.luau", text);
        for (const vesk::script::PluginMenuItem& item : plugin->menuItems) {
            const vesk::cmd::Result ran = app.scriptTools.RunLine(item.commandId);
            EXPECT_TRUE(ran.ok) << item.commandId << ": " << ran.text;
        }
    }
}

// A plugin's whole life in the game: found at start-up beside a broken one, its menu item
// runs as a command, its panel draws in the interface, its handler hears the game's events,
// and switching it off in the Plugins window unloads it and is remembered.
TEST_F(PluginsInGameTest, APluginLoadsAtStartUpAndWorksUntilSwitchedOff) {
    const fs::path folder = vesk::app::PluginsFolder();
    const struct {
        const char* name;
        const char* main;
    } files[] = {
        {"watch",
         "plugin.menu{label = 'Level one', run = function() qz.game.start{level = 1} end}\n"
         "plugin.panel{title = 'Watch', draw = function(ui) ui.text('score ' .. qz.info.game().score) end}\n"
         "plugin.on('start', function(level) print('started ' .. level) end)\n"},
        {"broken", "plugin.menu{label = 'Go', run = function() end}\nerror('not finished')\n"},
    };
    for (const auto& f : files) {
        fs::create_directories(folder / f.name);
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before Start looks for them.
        std::ofstream(folder / f.name / "plugin.json") << "{}";
        std::ofstream(folder / f.name / "main.luau") << f.main;
    }
    vesk::app::testing::UiContext ui;
    Start(app);

    const vesk::script::Plugin* broken = app.plugins.Find("broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->error, "broken/main.luau:2: not finished");
    EXPECT_EQ(app.registry.Find("plugin.broken_go"), nullptr);
    ASSERT_FALSE(app.scriptTools.consoleLines.empty());
    EXPECT_EQ(app.scriptTools.consoleLines.back().text, "Plugin broken: broken/main.luau:2: not finished");
    EXPECT_EQ(app.scriptTools.consoleLines.back().kind, vesk::app::ScriptTools::kError);

    ASSERT_TRUE(app.plugins.Find("watch")->loaded);
    const vesk::cmd::Result ran = app.scriptTools.RunLine("plugin.watch_level_one");
    EXPECT_TRUE(ran.ok) << ran.text;
    EXPECT_EQ(app.session.world.level.number, 1);
    // The start event waits in the session until FireEvents hands it to the plugin's handler,
    // whose print lands in the console.
    app.session.Advance(1.0 / 30);
    app.FireEvents();
    EXPECT_EQ(app.scriptTools.consoleLines.back().text, "[Plugin: watch] started 1");

    ImGui::NewFrame();
    app.scriptTools.DrawPluginPanels(1);
    // Dear ImGui makes a window's id from the part after ###, here the plugin and its panel's
    // index 0.
    EXPECT_NE(ImGui::FindWindowByName("Watch###plugin:watch:0"), nullptr);
    ImGui::Render();
    EXPECT_EQ(app.plugins.Find("watch")->panels.at(0).error, "");

    app.scriptTools.SwitchPlugin("watch", false);
    EXPECT_FALSE(app.plugins.Find("watch")->loaded);
    EXPECT_EQ(app.registry.Find("plugin.watch_level_one"), nullptr);
    // A second App that loads the settings from disk shows the choice was saved; it loads them
    // before Start so that start-up knows what to leave off.
    App next;
    next.settings.Load();
    EXPECT_EQ(next.settings.disabledPlugin, std::vector<std::string>{"watch"});
    Start(next);
    EXPECT_FALSE(next.plugins.Find("watch")->loaded);
    EXPECT_TRUE(app.Playing());
}

}  // namespace
}  // namespace qz
