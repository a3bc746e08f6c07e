#include <gtest/gtest.h>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using namespace fixture;

TEST(Settle, FallsTakeTheirTicksAndLandExactly) {
    // Three glorbits starting above the board fall 2304/256 cells at 154 a tick: 15 ticks.
    World world;
    world.StartLevel(MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#1#####",
                                "#2#####", "#3#####"}),
                     1);
    for (int t = 1; t <= 14; ++t) {
        world.Tick();
        for (const Piece& p : world.pieces) {
            ASSERT_TRUE(p.falling) << t;
            EXPECT_EQ(p.py, p.y * 256 - 2304 + 154 * t) << t;
            EXPECT_EQ(p.lastPy, p.py - 154);
        }
    }
    world.Tick();
    for (const Piece& p : world.pieces) {
        EXPECT_FALSE(p.falling);
        EXPECT_EQ(p.py, p.y * 256);
        EXPECT_EQ(p.rested, 1);
        EXPECT_EQ(world.CellAt(p.x, p.y).piece, std::uint32_t(p.id));
    }
}

TEST(Settle, ClearedGlorbitVanishesThenTheOneAboveFallsOneCell) {
    World world = Started(MakeLevel(fixture::kZigzag));
    Play(world, {{0, 7}, {1, 6}, {2, 7}});  // (0,6) colour 2 now stands above a dying glorbit
    const std::int32_t above = world.PieceAt(0, 6)->id;
    // The clearing tick's settle is the first of the 20 that a cleared glorbit lives.
    int ticks = 1;
    while (world.CellAt(0, 7).content != 0 && ticks < 100) {
        world.Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    std::uint64_t cursor = world.eventSeq;
    world.Tick();  // the glorbit above was looked at before the one below vanished: it falls now
    const Piece* falling = world.FindPiece(above);
    ASSERT_NE(falling, nullptr);
    EXPECT_TRUE(falling->falling);
    EXPECT_EQ(falling->y, 7);
    EXPECT_EQ(falling->py, 6 * 256);
    EXPECT_EQ(world.CellAt(0, 6).content, 0);
    EXPECT_EQ(world.CellAt(0, 7).content, 2);
    EXPECT_EQ(EventNames(world, cursor), std::vector<std::string>{"fall"});
    world.Tick();
    EXPECT_EQ(falling->py, 6 * 256 + 154);
    world.Tick();
    EXPECT_EQ(falling->py, 7 * 256);
    EXPECT_FALSE(falling->falling);
    EXPECT_EQ(world.CellAt(0, 7).piece, std::uint32_t(above));
}

TEST(Settle, RunsAcrossAndDownScoreOnceEach) {
    // An L of colour 1: row 8 columns 0-2 and column 0 rows 6-8.
    World world;
    world.StartLevel(MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "1######",
                                "1######", "1112345"}),
                     1);
    std::uint64_t cursor = world.eventSeq;
    fixture::TickUntilStill(world);
    std::vector<std::vector<vesk::json::Value>> runs;
    for (const WorldEvent& e : world.events)
        if (e.name == "run") runs.emplace_back(e.values.begin(), e.values.end());
    EXPECT_EQ(runs, (std::vector<std::vector<vesk::json::Value>>{Values({3, 1, 30}), Values({3, 1, 30})}));
    // Two runs in one settle: combo -1 -> 1, worth 10 more.
    EXPECT_EQ(LastValues(world, "combo"), Values({1}));
    EXPECT_EQ(world.score, 70);
    const auto names = EventNames(world, cursor);
    EXPECT_EQ(std::count(names.begin(), names.end(), "explode"), 1);
    EXPECT_EQ(world.pieces.size(), 4u);
}

TEST(Settle, GlorbitsInTheLineStopRuns) {
    // Row 7 starts 1 1 4; the 4 is repainted 1. Held in a line, (0,7) keeps the run at two.
    for (bool held : {true, false}) {
        World world = Started(MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######",
                                         "2324252", "1143131", "2424242"}));
        std::string why;
        if (held) {
            ASSERT_TRUE(world.QueueTouch(0, 7, why));
            world.Tick();
        }
        world.PieceAt(2, 7)->colour = 1;
        world.CellAt(2, 7).content = 1;
        world.Unsettle();  // painted by hand: the settle looks at every glorbit again
        world.Tick();
        EXPECT_EQ(LastValues(world, "run").empty(), held);
        EXPECT_EQ(world.score, held ? 0 : 30);
    }
}

TEST(Refill, NeverStacksAColourOnItself) {
    Level level = MakeLevel({".......", ".......", ".......", ".......", ".......", ".......", ".......",
                             ".......", "......."});
    level.rudarera.fill(0);
    for (std::uint64_t seed : {1ULL, 2ULL, 3ULL, 12345ULL}) {
        World world;
        world.StartLevel(level, seed);
        world.Tick();
        EXPECT_EQ(world.pieces.size(), 63u) << seed;  // every column fills in one tick
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows - 1; ++y)
                EXPECT_NE(world.CellAt(x, y).content, world.CellAt(x, y + 1).content) << seed << " " << x << "," << y;
        // Each new glorbit of a column starts one cell higher above the board than the last.
        for (const Piece& p : world.pieces) EXPECT_EQ(p.lastPy, -256 * (kRows - p.y));
    }
}

TEST(Refill, OnlyColourLeftLeavesTheCellAboveItEmptyThatTick) {
    Level level = MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", ".......",
                             ".......", "......."});
    level.rudarera = {0, -1, -1, -1, -1, -1};
    int leftEmpty = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        World world;
        world.StartLevel(level, seed);
        world.Tick();
        for (int x = 0; x < kColumns; ++x) {
            for (int y = 6; y < 8; ++y) {
                EXPECT_FALSE(world.CellAt(x, y).content == 1 && world.CellAt(x, y + 1).content == 1);
                if (world.CellAt(x, y).content == 0 && world.CellAt(x, y + 1).content == 1) ++leftEmpty;
            }
        }
    }
    EXPECT_GT(leftEmpty, 0);
}

TEST(Refill, DifferentSeedsGiveDifferentColours) {
    Level level = MakeLevel({".......", ".......", ".......", ".......", ".......", ".......", ".......",
                             ".......", "......."});
    level.rudarera.fill(0);
    World a, b;
    a.StartLevel(level, 1);
    b.StartLevel(level, 2);
    a.Tick();
    b.Tick();
    EXPECT_NE(a.cells, b.cells);
}

TEST(Settle, BlockedColumnFillsOnlyBySliding) {
    // Column 1 has no top cell, so the refill never reaches it; glorbits slide in from the side.
    Level level = MakeLevel({".#.....", ".......", ".......", ".......", ".......", ".......", ".......",
                             ".......", "......."});
    level.rudarera.fill(0);
    World world;
    world.StartLevel(level, 3);
    world.Tick();
    for (int y = 0; y < kRows; ++y) EXPECT_LE(world.CellAt(1, y).content, 0) << y;
    for (int i = 0; i < 300; ++i) world.Tick();
    EXPECT_GT(world.CellAt(1, 8).content, 0);
    EXPECT_EQ(world.CellAt(1, 0).content, -1);
}

TEST(Settle, BalanceFlipsEveryTickOnAStillBoard) {
    World world = Started(MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#######",
                                     "#######", "1212121"}));
    for (int i = 0; i < 4; ++i) {
        const bool before = world.balance;
        world.Tick();
        EXPECT_NE(world.balance, before);
    }
}

TEST(Settle, RowOneDoesNotSlideUnderAFilledTopCell) {
    // (0,1) may slide right into the empty (1,1) only while (1,0) above it holds nothing; a
    // glorbit held in the line stays in (1,0).
    for (bool topFilled : {true, false}) {
        World world;
        world.StartLevel(MakeLevel({topFilled ? "#5#####" : "#.#####", "2.#####", "#######", "#######", "#######",
                                    "#######", "#######", "#######", "#######"}),
                         1);
        if (topFilled) world.pieces.back().marked = true;
        bool slid = false;
        for (int i = 0; i < 100; ++i) {
            world.Tick();
            if (world.pieces.front().x != 0) slid = true;
        }
        EXPECT_EQ(slid, !topFilled);
    }
}

TEST(Glass, GrowsAfterRestAndWaitThenMeltsWhenPicked) {
    Level level = MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#######",
                             "#######", "12#####"});
    level.type = kShield;
    World world;
    world.StartLevel(level, 1);
    int ticks = 0;
    while (world.pieces[0].glassLevel == 0 && ticks < 400) {
        world.Tick();
        ++ticks;
    }
    // It lands at tick 15, its rest delay having run out while it fell; the glass then waits
    // 180 ticks and grows from the next one.
    EXPECT_EQ(ticks, 15 + 180 + 1);
    EXPECT_EQ(world.pieces[0].glassLevel, 5);
    for (int i = 0; i < 60; ++i) world.Tick();
    EXPECT_EQ(world.pieces[0].glassLevel, 256);
    std::string why;
    world.QueueTouch(0, 8, why);
    world.Tick();
    EXPECT_EQ(LastValues(world, "pick"), Values({0, 8, 1, 1, true}));
    EXPECT_EQ(world.pieces[0].glassLevel, 256 - 51);
}

}  // namespace
}  // namespace qz
