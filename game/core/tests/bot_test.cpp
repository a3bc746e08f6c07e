#include "game/core/bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/core/logic_solver.h"
#include "game/core/session.h"
#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using fixture::MakeShape;

const std::vector<std::string> kOpen = {".......", ".......", ".......", ".......", ".......",
                                        ".......", ".......", ".......", "......."};

Level Playable(std::int32_t number, const std::vector<std::string>& rows = kOpen) {
    Level level;
    level.number = number;
    level.id = "test";
    level.moves = 20;
    level.rudarera = {0, 0, 0, 0, 0, -1};
    level.stars = {100, 200, 300};
    level.cells = MakeShape(rows);
    return level;
}

// Plays a recorded input log into a fresh world: each input is queued just before the
// tick it was applied at, as a replay feeds it.
World Replayed(const Level& level, std::uint64_t seed, const std::vector<Input>& log, std::uint64_t limit) {
    World world;
    world.StartLevel(level, seed);
    std::size_t next = 0;
    std::string why;
    while (world.outcome == 0 && world.tick < limit) {
        for (; next < log.size() && log[next].tick == world.tick + 1; ++next) {
            if (log[next].kind == kRelease)
                world.QueueRelease(log[next].x, log[next].y, why);
            else
                world.QueueTouch(log[next].x, log[next].y, why);
        }
        world.Tick();
    }
    return world;
}

std::vector<Input> LogOf(const World& world) { return {world.log.begin(), world.log.end()}; }

TEST(Bot, PlaysOnlyThroughInputs) {
    Level level = Playable(7);
    level.score = 1500;
    const BotPlay play = PlayLevel(level, 7);
    ASSERT_EQ(play.outcome, 1) << play.why;
    EXPECT_GE(play.score, 1500);
    EXPECT_GT(play.movesUsed, 0);
    // The same inputs on a fresh world give the same game: the bot changed nothing else.
    const World again = Replayed(level, 7, LogOf(play.world), play.ticks + 100);
    EXPECT_EQ(again.outcome, 1);
    EXPECT_EQ(again.score, play.score);
    EXPECT_EQ(again.tick, play.ticks);
    EXPECT_EQ(again.cells, play.world.cells);
}

TEST(Bot, SwapsOnTheFirstLevel) {
    Level level = Playable(1);
    level.score = 800;
    const BotPlay play = PlayLevel(level, 1);
    ASSERT_EQ(play.outcome, 1) << play.why;
    EXPECT_GT(play.movesUsed, 0);
    // Level 1 lets no line grow past two glorbits: every move is a swap.
    int touches = 0;
    for (const Input& input : play.world.log) {
        if (input.kind == kTouch) {
            ++touches;
            continue;
        }
        EXPECT_EQ(touches, 2) << "a move at tick " << input.tick;
        touches = 0;
    }
}

TEST(Bot, BringsBombsDownWithoutTouchingThem) {
    Level level = Playable(9, {".......", ".......", ".......", ".......", ".B...B.", ".1...2.", ".2...3.",
                               ".3...4.", ".1...2."});
    const BotPlay play = PlayLevel(level, 9);
    EXPECT_EQ(play.outcome, 1) << play.why;
    EXPECT_EQ(play.world.bombsDown, 2);
}

TEST(Bot, BreaksRocksAndCollects) {
    Level rocks = Playable(11, {".......", ".......", ".......", ".......", ".......", ".......", ".......",
                                "...r...", "rrrrrrr"});
    EXPECT_EQ(PlayLevel(rocks, 11).outcome, 1);
    Level collect = Playable(12);
    collect.rudarera = {0, 15, 0, 0, 0, -1};
    const BotPlay play = PlayLevel(collect, 12);
    EXPECT_EQ(play.outcome, 1) << play.why;
    EXPECT_EQ(play.world.collect[1], 0);
}

TEST(Bot, SolvesLogicBoardsInTheFewestTaps) {
    Level level = Playable(20, {"#######", "#######", "#######", "##243##", "##332##", "##424##", "#######",
                                "#######", "#######"});
    level.type = kLogic4;
    level.rudarera.fill(-1);
    const std::size_t fewest = SolveLogic(ShapeContents(level), 2, 4).taps.size();
    ASSERT_EQ(fewest, 6u);
    const BotPlay play = PlayLevel(level, 20);
    ASSERT_EQ(play.outcome, 1) << play.why;
    EXPECT_EQ(play.movesUsed, std::int32_t(fewest));
}

TEST(Bot, GivesUpOnAGameThatCannotEnd) {
    // Nothing refills and nothing lines up, and no limit ends the game: the bot stops.
    Level level = Playable(13, {"#######", "#######", "#######", "#######", "#######", "#######", "#######",
                                "#######", "12#####"});
    level.moves = 0;
    level.score = 100;
    level.rudarera.fill(-1);
    const BotPlay play = PlayLevel(level, 13);
    EXPECT_EQ(play.outcome, 0);
    EXPECT_EQ(play.ticks, kBotMaxTicks);
}

// Watches a recorded game to its end: it must be a win with the recorded score at the
// recorded tick. Returns the session as the game ended.
Session ExpectReplaysToItsWin(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    vesk::json::Value replay;
    EXPECT_TRUE(vesk::json::Parse(text.str(), replay).ok) << file;
    Session session;
    std::string why;
    EXPECT_TRUE(session.Watch(replay, why)) << file << ": " << why;
    const auto ticks = std::uint64_t(replay["ticks"].AsNumber());
    while (session.world.outcome == 0 && session.world.tick < ticks + 1000) session.Advance(1.0 / 30);
    EXPECT_EQ(session.world.outcome, 1) << file;
    EXPECT_EQ(session.world.score, std::int32_t(replay["score"].AsNumber())) << file;
    EXPECT_EQ(session.world.tick, ticks) << file;
    return session;
}

// The bot's recorded wins of pack levels: watching each must give a win with the
// recorded score at the recorded tick. When a rule change alters these games, record them
// again (qz-headless bot-replays) in the same change.
TEST(RecordedGames, ReplayToTheirRecordedWins) {
    const std::filesystem::path folder = std::filesystem::path(VESK_TEST_DATA) / "level_replays";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 4u);
    std::set<std::uint8_t> types;
    for (const auto& file : files) types.insert(ExpectReplaysToItsWin(file).level.type);
    EXPECT_EQ(types.size(), 4u) << "a recorded game of every level type";
}

// A game of about three minutes, long enough that a drift anywhere in the rules shows: the
// bot's win of level 7 of the original pack given a three-minute clock and a goal it
// reaches near the end. Record it again with
//   qz-headless bot-replays three_minute_game/pack.json three_minute_game 1
// bench_replay times watching it.
TEST(RecordedGames, AThreeMinuteGameReplaysToItsRecordedWin) {
    const std::filesystem::path file = std::filesystem::path(VESK_TEST_DATA) / "three_minute_game" / "level-001.json";
    EXPECT_GE(ExpectReplaysToItsWin(file).world.tick, 5000u) << "the fixture is a game of about 5,400 ticks";
}

}  // namespace
}  // namespace qz
