// The script console as the game wires it: what a console script prints, a script that runs
// too long, and the game going on afterwards.
#include <gtest/gtest.h>

#include "engine/foundation/tests/user_home_fixture.h"
#include "game/app/desktop/app.h"
#include "game/app/product_info.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

class AppConsole : public ::testing::Test {
protected:
    AppConsole() {
        vesk::testing::PrivateHome();
        RegisterGame();
        Level level = fixture::MakeLevel(fixture::kZigzag);
        level.number = 1;
        level.id = "level001";
        app.levels.push_back(level);
        app.InitScripting();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& line : app.scriptTools.consoleLines) lines.push_back(line.text);
        return lines;
    }
    App app;
};

TEST_F(AppConsole, StartsWithTheStarterScriptAndPrintsItsOwnLinesPlainly) {
    vesk::app::ScriptTools& tools = app.scriptTools;
    ASSERT_TRUE(tools.editor);
    EXPECT_EQ(tools.scriptName, "untitled");
    EXPECT_EQ(tools.editor->LineText(0), "-- A new script. F5 runs it; print() writes below.");
    tools.RunConsoleScript(false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"> Run untitled  (no game)"}));
    // Another script's lines carry its name.
    app.scripts.Run("print('from elsewhere')", "other.luau", 30);
    EXPECT_EQ(Lines().back(), "[Script: other.luau] from elsewhere");
}

TEST_F(AppConsole, AScriptThatRunsTooLongIsStoppedAndTheGameGoesOn) {
    vesk::app::ScriptTools& tools = app.scriptTools;
    ASSERT_TRUE(app.registry.RunLine("game.start level=1").ok);
    tools.runSeconds = 0.2;
    tools.editor->SetText("local n = 0\nwhile true do n = n + 1 end\n");
    tools.RunConsoleScript(false);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "> Run untitled  (level 1, score 0)");
    EXPECT_EQ(lines[1].rfind("line 2: ", 0), 0u) << lines[1];
    EXPECT_EQ(tools.errorLine, 2);
    const std::uint64_t ticks = app.session.world.tick;
    app.session.Advance(0.5);
    EXPECT_GT(app.session.world.tick, ticks);
    tools.editor->SetText("print(qz.info.game().level)");
    tools.RunConsoleScript(false);
    EXPECT_EQ(Lines().back(), "1");
}

}  // namespace
}  // namespace qz
