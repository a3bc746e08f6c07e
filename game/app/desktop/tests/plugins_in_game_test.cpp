// Plugins in the game: found at start-up in this game's Plugins folder and run against the
// game's own commands and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_documents.h"
#include "engine/script/plugins/plugin_folders.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

class PluginsInGameTest : public ::testing::Test {
protected:
    PluginsInGameTest() {
        vesk::testing::PrivateHome();
        RegisterDesktopGame();
        std::error_code ignored;
        fs::remove_all(vesk::app::PluginsFolder(), ignored);
        fs::remove(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"), ignored);
    }
    ~PluginsInGameTest() override {
        std::error_code ignored;
        fs::remove_all(vesk::app::PluginsFolder(), ignored);
    }
    // The game's start-up as far as scripting, with three levels to play.
    static void Start(App& a) {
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

TEST_F(PluginsInGameTest, ThePluginTemplateLoadsAgainstTheGamesCommandsAndEvents) {
    std::string reason;
    ASSERT_FALSE(app.plugins.Create(vesk::app::PluginsFolder(), "Board Watch", reason).empty()) << reason;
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
    const std::int32_t starts = app.session.starts;
    const vesk::cmd::Result restart = app.registry.RunLine("plugin.board_watch_start_again");
    EXPECT_TRUE(restart.ok) << restart.text;
    EXPECT_EQ(app.session.starts, starts + 1);
}

}  // namespace
}  // namespace qz
