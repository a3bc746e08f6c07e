#include "game/core/game_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/commands/tests/reply_cases.h"
#include "engine/foundation/files.h"
#include "game/core/tests/fixtures.h"
#include "game/core/tests/test_host.h"

namespace qz {
namespace {

using vesk::cmd::testing::ExpectReplies;

const std::vector<Level>& PackLevels() {
    static const std::vector<Level> levels = [] {
        std::string text, why;
        EXPECT_TRUE(vesk::ReadFile(std::string(VESK_SOURCE_DIR) + "/data/levels/original.json", text));
        vesk::json::Value pack;
        EXPECT_TRUE(vesk::json::Parse(text, pack).ok);
        std::vector<Level> read;
        EXPECT_TRUE(ReadLevelPack(read, pack, why)) << why;
        return read;
    }();
    return levels;
}

// A level whose bottom row holds a line of three blues beside a red and a green.
Level LineLevel() {
    Level level = fixture::MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", ".......",
                                      ".......", "1112356"});
    level.number = 1;
    return level;
}

struct GameCommands : ::testing::Test {
    GameCommands() {
        host.levels = PackLevels();
        RegisterGameCommands(registry, host);
    }
    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i) host.session.Advance(1.0 / 30 + 1e-9);
    }
    testing::TestHost host;
    vesk::cmd::Registry registry;
};

TEST_F(GameCommands, RegisterAfterTheViewAndTriggerCommands) {
    struct Case {
        const char* name;
        const char* title;
        bool readOnly;
        std::uint8_t access;
        bool availability;
    };
    const Case cases[] = {
        {"info.game", "The game at a glance", true, 0, false},
        {"game.start", "Play a level", false, 1, false},
        {"game.restart", "Start the level again", false, 1, true},
        {"game.touch", "Touch a glorbit", false, 1, true},
        {"game.release", "Let go", false, 1, true},
        {"game.line", "Draw a line", false, 1, true},
        {"game.rewind", "Rewind", false, 1, true},
        {"game.replay", "Watch the last game again", false, 1, true},
        {"game.speed", "Game speed", false, 1, false},
        {"game.advance", "Run on", false, 1, true},
    };
    const std::vector<vesk::cmd::Command>& commands = registry.Commands();
    ASSERT_EQ(commands.size(), 7 + std::size(cases));
    EXPECT_EQ(commands[6].name, "view.picture");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const vesk::cmd::Command& c = commands[7 + i];
        EXPECT_EQ(c.name, cases[i].name);
        EXPECT_EQ(c.title, cases[i].title) << c.name;
        EXPECT_TRUE(c.recordable) << c.name;
        EXPECT_EQ(c.readOnly, cases[i].readOnly) << c.name;
        EXPECT_EQ(c.access, cases[i].access) << c.name;
        EXPECT_EQ(bool(c.availability), cases[i].availability) << c.name;
        EXPECT_FALSE(c.description.empty()) << c.name;
    }
}

TEST_F(GameCommands, BeforeAnyLevelOnlyStartSpeedAndInfoRun) {
    ExpectReplies(registry, {
        {"info.game", true, "No level is being played: game.start level=1 starts one.",
         R"({"speed":"1","levels":234,"result":"none"})"},
        {"game.touch x=1 y=1", false, "Touch a glorbit can't run now: no level is being played (game.start)"},
        {"game.release", false, "Let go can't run now: no level is being played (game.start)"},
        {"game.line cells=\"0,8 1,8 2,8\"", false, "Draw a line can't run now: no level is being played (game.start)"},
        {"game.rewind", false, "Rewind can't run now: no level is being played (game.start)"},
        {"game.restart", false, "Start the level again can't run now: no level is being played (game.start)"},
        {"game.replay", false, "Watch the last game again can't run now: no game has been played to its end yet"},
        {"game.start level=300", false, "There's no level 300 (1 to 234)."},
        {"game.start level=235", false, "There's no level 235 (1 to 234)."},
        {"game.speed speed=pause", true, "Paused."},
        {"info.game", true, "No level is being played: game.start level=1 starts one.",
         R"({"speed":"pause","levels":234,"result":"none"})"},
        {"game.speed speed=4", true, "Speed 4."},
        {"game.start level=234", true, "Level 234."},
    });
    EXPECT_EQ(host.session.speed, 4);
    // Out of the settings' ranges: validation refuses before the handler runs.
    for (const char* line : {"game.start level=0", "game.start level=10000", "game.start seed=-1", "game.touch x=7 y=0",
                             "game.touch x=0", "game.release x=-2", "game.rewind seconds=21", "game.speed speed=3",
                             "game.line"}) {
        vesk::cmd::Result r = registry.RunLine(line);
        EXPECT_FALSE(r.ok) << line;
        EXPECT_EQ(r.text.find("It can't"), std::string::npos) << line << ": " << r.text;
    }
}

TEST_F(GameCommands, AForbiddenStartLeavesTheGameBeingPlayedAlone) {
    ASSERT_TRUE(registry.RunLine("game.start level=1").ok);
    Tick(20);
    const World before = host.session.world;
    const std::int32_t starts = host.session.starts;
    host.whyCantPlay = [](std::int32_t n) {
        return n > 1 ? "it's not been reached yet (win level 2 first)." : "";
    };
    ExpectReplies(registry, {{"game.start level=5", false,
                              "Level 5 can't be played: it's not been reached yet (win level 2 first)."}});
    EXPECT_EQ(host.session.starts, starts);
    EXPECT_TRUE(host.session.world == before);
}

TEST_F(GameCommands, TheSameLevelAndSeedStartTheSameGame) {
    auto started = [&](const char* line) {
        EXPECT_TRUE(registry.RunLine(line).ok) << line;
        Tick(5);
        return host.session.world;
    };
    const World own = started("game.start level=5");
    EXPECT_EQ(host.session.seed, 5u);
    EXPECT_TRUE(started("game.start level=5 seed=5") == own);
    EXPECT_FALSE(started("game.start level=5 seed=6") == own);
    EXPECT_EQ(host.session.seed, 6u);

    // Restarting replays the last start exactly.
    Tick(40);
    ExpectReplies(registry, {{"game.restart", true, "Started again."}});
    Tick(5);
    EXPECT_TRUE(host.session.world == started("game.start level=5 seed=6"));
}

TEST_F(GameCommands, InputIsQueuedForTheNextTick) {
    host.levels = {LineLevel()};
    ExpectReplies(registry, {
        {"game.start", true, "Level 1."},
        {"game.line cells=\"7,0\"", false, "The cells are \"x,y x,y ...\", x 0 to 6 and y 0 to 8."},
        {"game.line cells=\"0,8 1,8 9999999999999999999,8\"", false,
         "The cells are \"x,y x,y ...\", x 0 to 6 and y 0 to 8."},
        {"game.line cells=\"0,8,1,8\"", false, "The cells are \"x,y x,y ...\", x 0 to 6 and y 0 to 8."},
        {"game.line cells=\" ; \"", false, "No cells."},
    });
    EXPECT_TRUE(host.session.world.queue.empty());

    ExpectReplies(registry, {
        {"game.touch x=3 y=4", true, "Touched 3,4."},
        {"game.release", true, "Let go."},
        {"game.line cells=\"0,8;1,8\"", true, "A line of 2."},
        {"game.line cells=\"0,8 1,8 2,8\"", true, "A line of 3."},
    });
    const std::vector<Input> expected = {
        {kTouch, 3, 4, 0},   {kRelease, -1, -1, 0}, {kTouch, 0, 8, 0}, {kTouch, 1, 8, 0}, {kRelease, 1, 8, 0},
        {kTouch, 0, 8, 0},   {kTouch, 1, 8, 0},     {kTouch, 2, 8, 0}, {kRelease, 2, 8, 0},
    };
    EXPECT_EQ(host.session.world.queue, expected);
    Tick(1);
    EXPECT_TRUE(host.session.world.queue.empty());
    EXPECT_EQ(host.session.world.log.size(), expected.size());
}

TEST_F(GameCommands, TheWorldsAndTheSessionsRefusalsArePassedOn) {
    host.levels = {LineLevel()};
    ExpectReplies(registry, {
        {"game.start", true, "Level 1."},
        {"game.rewind seconds=1", false, "It can't: nothing's kept that far back."},
    });
    Tick(200);
    ExpectReplies(registry, {{"game.rewind seconds=3", true, "Back 3 seconds."},
                             {"game.rewind seconds=1", true, "Back 1 seconds."}});
    EXPECT_LE(host.session.world.tick, 200u - 4 * 30);

    host.session.world.ending = 2;
    ExpectReplies(registry, {
        {"game.touch x=0 y=8", false, "It can't: the level is over."},
        {"game.line cells=\"0,8 1,8 2,8\"", false, "It can't: the level is over."},
        {"game.release x=0 y=8", false, "It can't: the level is over."},
    });
    host.session.world.outcome = 2;
    ExpectReplies(registry, {{"game.rewind", false, "It can't: the game is over."}});
}

TEST_F(GameCommands, TheLastFinishedGameCanBeWatchedAgain) {
    Level level = LineLevel();
    level.cells[8][4].piece = kBomb;
    host.levels = {level};
    ASSERT_TRUE(registry.RunLine("game.start seed=9").ok);
    ASSERT_TRUE(registry.RunLine("game.line cells=\"0,8 1,8 2,8\"").ok);
    Tick(30);
    ASSERT_TRUE(registry.RunLine("game.line cells=\"4,8\"").ok);  // the bomb: the level's lost
    Tick(60);
    const World played = host.session.world;
    ASSERT_EQ(played.outcome, 2);
    ASSERT_GT(played.score, 0);
    ASSERT_FALSE(host.session.lastReplay.IsNull());

    ExpectReplies(registry, {{"game.replay", true, "Watching the last game again."}});
    EXPECT_TRUE(host.session.watching);
    Tick(100);
    EXPECT_EQ(host.session.world.outcome, 2);
    EXPECT_EQ(host.session.world.score, played.score);
    EXPECT_EQ(host.session.world.log, played.log);

    host.session.lastReplay = vesk::json::Value::Object();
    ExpectReplies(registry, {{"game.replay", false, "It can't be watched: it isn't a recorded game."}});
}

TEST_F(GameCommands, SpeedIsRefusedWhenTheGameCantRunButPausingNeverIs) {
    host.whyCantRun = "the window is closed";
    ExpectReplies(registry, {
        {"game.speed speed=pause", true, "Paused."},
        {"game.speed speed=4", false, "The game can't run: the window is closed"},
    });
    EXPECT_EQ(host.session.speed, 0);
    host.whyCantRun.clear();
    ExpectReplies(registry, {{"game.speed speed=2", true, "Speed 2."}, {"game.speed speed=1", true, "Speed 1."}});
    EXPECT_EQ(host.session.speed, 1);
}

}  // namespace
}  // namespace qz
