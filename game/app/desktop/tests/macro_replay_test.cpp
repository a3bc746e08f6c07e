// The macro recorder in the game: a level played through the player's commands while the
// Scripts menu's recorder runs is saved as a macro, and playing that macro gives the same world.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/foundation/files.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/script/plugins/plugin_folders.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/core/bot.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The game's own player deciding the moves, each touch and release given as the play view
// gives it: a command line run as the player's, between the world's ticks.
void PlayThroughCommands(App& app, double seconds) {
    auto bot = std::make_shared<BotPlayer>();
    app.session.tickHook = [&app, bot](World& world) {
        bot->BeforeTick(world);
        std::vector<Input> moves;
        moves.swap(world.queue);
        for (const Input& move : moves) {
            const std::string cell = " x=" + std::to_string(move.x) + " y=" + std::to_string(move.y);
            app.RunAsPlayer((move.kind == kTouch ? "game.touch" : "game.release") + cell);
        }
    };
    for (int frame = 0; frame < int(seconds * 60) && app.session.world.outcome == 0; ++frame) {
        app.session.Advance(1.0 / 60);
    }
    app.session.tickHook = nullptr;
}

TEST(MacroReplay, ARecordedLevelPlaysBackToTheSameWorld) {
    vesk::testing::PrivateHome();
    RegisterDesktopGame();
    App app;
    std::string text, why;
    ASSERT_TRUE(vesk::ReadFile(std::string(VESK_SOURCE_DIR) + "/data/levels/original.json", text));
    vesk::json::Value pack;
    ASSERT_TRUE(vesk::json::Parse(text, pack).ok);
    ASSERT_TRUE(ReadLevelPack(app.levels, pack, why)) << why;
    app.InitScripting();
    const fs::path macro = vesk::app::ScriptsFolder() / "played.macro";
    app.scriptTools.fileDialog = [&macro](vesk::FileDialogMode, const vesk::FileDialogRequest&) {
        return macro.string();
    };

    // Scripts > Record a macro, a level played for a while at double speed, then Stop recording.
    app.scriptTools.ToggleMacroRecording();
    app.RunAsPlayer("game.start level=1");
    app.RunAsPlayer("game.speed speed=2");
    PlayThroughCommands(app, 10);
    app.RunAsPlayer("game.speed speed=1");
    PlayThroughCommands(app, 6);
    app.scriptTools.ToggleMacroRecording();
    const World played = app.session.world;
    ASSERT_GE(played.log.size(), 6u) << "the bot made fewer than two moves";

    ASSERT_TRUE(vesk::ReadFile(macro, text));
    EXPECT_EQ(text.rfind("# Recorded level 1, score ", 0), 0u) << text;
    EXPECT_NE(text.find("\ngame.advance ticks="), std::string::npos) << text;

    // Another level in between, then Scripts > Play a macro...
    app.RunAsPlayer("game.start level=2");
    app.session.Advance(1.0);
    const vesk::cmd::Result result = app.registry.RunLine("macro.run path=" + vesk::app::QuoteLuauString(macro.string()));
    ASSERT_TRUE(result.ok) << result.text << "\n" << text;
    EXPECT_EQ(vesk::json::ToText(app.session.world.ToJson()), vesk::json::ToText(played.ToJson()));
    EXPECT_EQ(app.session.world.tick, played.tick);
    EXPECT_EQ(app.session.world.score, played.score);
}

}  // namespace
}  // namespace qz
