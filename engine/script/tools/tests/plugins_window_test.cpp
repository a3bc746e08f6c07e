// What the Plugins window's rows and buttons do: switching a plugin on and off, reloading,
// moving, making a plugin and adding the examples.
#include <gtest/gtest.h>

#include "engine/script/tools/tests/plugin_tools_fixture.h"

namespace vesk::app::testing {
namespace {

// A plugin main that leaves two marks when it runs: a menu command and a 'start' handler. In the
// folder "watch" its label 'Say hi' becomes the command plugin.watch_say_hi, so the registry shows
// from outside whether the main is in effect.
constexpr char kWatch[] =
    "plugin.menu{label = 'Say hi', run = function() print('hi') end}\n"
    "plugin.on('start', function() end)\n";

TEST_F(PluginToolsTest, SwitchingAPluginOffAndOnIsSavedOnceAndTakesEffectAtOnce) {
    AddPlugin("watch", R"({"name": "Watch"})", kWatch);
    tools.ReloadPlugins();
    ASSERT_TRUE(plugins.Find("watch")->loaded);

    // Off, on and off again: the last step must give exactly one "watch", so switching on has to
    // take the entry out and switching off may not leave a second one.
    const struct {
        bool on;
        std::vector<std::string> off;
    } steps[] = {{false, {"watch"}}, {true, {}}, {false, {"watch"}}};
    for (const auto& step : steps) {
        tools.SwitchPlugin("watch", step.on);
        EXPECT_EQ(plugins.Find("watch")->loaded, step.on);
        EXPECT_EQ(registry.Find("plugin.watch_say_hi") != nullptr, step.on);
        EXPECT_EQ(settings.disabledPlugin, step.off);
        // A fresh Settings reads what was stored, so the change must already be saved when
        // SwitchPlugin returns, not at some later moment.
        Settings saved;
        saved.Load();
        EXPECT_EQ(saved.disabledPlugin, step.off);
    }
    // The next scan leaves it out, as the game's next start would.
    tools.ReloadPlugins();
    // A switched-off plugin is still found by the scan, and its empty error tells it apart from
    // one that failed to load.
    EXPECT_FALSE(plugins.Find("watch")->enabled);
    EXPECT_FALSE(plugins.Find("watch")->loaded);
    EXPECT_TRUE(plugins.Find("watch")->error.empty());
}

TEST_F(PluginToolsTest, ReloadingAPluginRetriesItAndLeavesASwitchedOffOneUnloaded) {
    AddPlugin("fixme", "{}", "error('not yet')");
    tools.ReloadPlugins();
    EXPECT_EQ(plugins.Find("fixme")->error, "fixme/main.luau:1: not yet");
    // Only the file on disk changes here, so ReloadPlugin has to read the main again and clear the
    // old error.
    WriteFile(PluginsFolder() / "fixme" / "main.luau", kWatch);
    tools.ReloadPlugin("fixme");
    EXPECT_TRUE(plugins.Find("fixme")->loaded);
    EXPECT_EQ(plugins.Find("fixme")->error, "");

    // The flag is set on the plugin itself and the settings don't name it, so this shows that the
    // flag alone keeps a reload from running the main.
    plugins.Find("fixme")->enabled = false;
    tools.ReloadPlugin("fixme");
    EXPECT_FALSE(plugins.Find("fixme")->loaded);
}

TEST_F(PluginToolsTest, MovesAndNewPluginsTellHowTheyWent) {
    AddPlugin("game-only", "{}", "qz.game.start{level = 1}");
    tools.ReloadPlugins();
    tools.MovePlugin("nothing", true);
    tools.MovePlugin("game-only", true);
    // Comparing the whole list shows that each refused move tells its reason exactly once, in
    // order.
    EXPECT_EQ(messages, (std::vector<std::string>{"Couldn't move the plugin: there's no plugin nothing",
                                                  "Couldn't move the plugin: game-only uses this game's own API, so "
                                                  "it would only work here"}));

    ASSERT_TRUE(tools.MakePlugin("Board Watch"));
    const script::Plugin* made = plugins.Find("board-watch");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->loaded) << made->error;
    EXPECT_TRUE(tools.consoleOpen);
    EXPECT_EQ(tools.scriptPath, PluginsFolder() / "board-watch" / "main.luau");
    // A taken folder name gets a number instead of failing: the second "Board Watch" lands in
    // board-watch-2.
    ASSERT_TRUE(tools.MakePlugin("Board Watch"));
    EXPECT_NE(plugins.Find("board-watch-2"), nullptr);
}

TEST_F(PluginToolsTest, AddingTheExamplesCopiesOnlyWhatIsMissing) {
    const std::filesystem::path examples = ToolsTestHome() / "examples";
    std::filesystem::remove_all(examples);
    tools.host.examplesFolder = [examples] { return examples; };
    WriteFile(examples / "plugins" / "hello" / "plugin.json", R"({"name": "Hello"})");
    WriteFile(examples / "plugins" / "hello" / "main.luau", kWatch);

    tools.AddExamplePlugins();
    ASSERT_NE(plugins.Find("hello"), nullptr);
    EXPECT_TRUE(plugins.Find("hello")->loaded);
    // The player's copy now differs from the example, so a second copy over it would show as the
    // name going back to "Hello".
    WriteFile(PluginsFolder() / "hello" / "plugin.json", R"({"name": "Hello, changed"})");
    tools.AddExamplePlugins();
    EXPECT_EQ(plugins.Find("hello")->name, "Hello, changed");
    // The notice comes both times, even though the second run had nothing to copy.
    EXPECT_EQ(notices, (std::vector<std::string>{"Added the example plugins", "Added the example plugins"}));
}

}  // namespace
}  // namespace vesk::app::testing
