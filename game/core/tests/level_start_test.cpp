/*
 * Starts worlds from small drawn levels and checks the state StartLevel leaves before the first
 * tick: pieces, cells, clock, targets and flags. Pieces are listed from the bottom row up and from
 * left to right within a row, and the tests that index them rely on that order. CellAt takes
 * column then row, while a level's cells are indexed row first. The last tests start a world a
 * second time to show that nothing of the earlier game remains and that its own level can be used
 * again.
 */
#include <gtest/gtest.h>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using fixture::MakeLevel;
using vesk::json::Value;

// One column at x = 1 with colours 1, 2 and 3 in rows 6 to 8 and holes everywhere else, so there
// are three pieces and the top row is 6.
const std::vector<std::string> kColumnOfThree = {
    "#######", "#######", "#######", "#######", "#######", "#######", "#1#####", "#2#####", "#3#####",
};

TEST(World, IdleWorldHasNoCellsAndNoPieces) {
    World world;
    EXPECT_FALSE(world.running);
    EXPECT_EQ(world.rng, 0x07FACA0FF7A08F71ULL);
    for (const auto& row : world.cells)
        for (const Cell& cell : row) EXPECT_EQ(cell.content, -1);
    EXPECT_TRUE(world.pieces.empty());
    // A first line brings the combo to 0, so -1 has to stand for no line yet.
    EXPECT_EQ(world.combo, -1);
    EXPECT_EQ(world.outOfMoves, -1);
    // Ticking a world that isn't running must not advance its counter.
    world.Tick();
    EXPECT_EQ(world.tick, 0u);
}

TEST(StartLevel, ColumnStartsAboveTheBoardLowestFirst) {
    World world;
    world.StartLevel(MakeLevel(kColumnOfThree), 1);
    ASSERT_EQ(world.pieces.size(), 3u);
    // Ids go bottom row first; the lowest starts one cell above the board.
    const int colours[] = {3, 2, 1};
    // A cell is 256 units high, so piece i starts at -256 * (i + 1): -256, -512 and -768 keep the
    // column's order without overlap.
    const int pys[] = {-256, -512, -768};
    for (int i = 0; i < 3; ++i) {
        const Piece& p = world.pieces[std::size_t(i)];
        EXPECT_EQ(p.id, i + 1);
        EXPECT_EQ(p.colour, colours[i]);
        EXPECT_EQ(p.x, 1);
        // The target row is set at once, 8, 7 and 6, while py still lies above the board.
        EXPECT_EQ(p.y, 8 - i);
        EXPECT_EQ(p.py, pys[i]);
        EXPECT_EQ(p.px, 256);
        EXPECT_TRUE(p.falling);
        EXPECT_EQ(world.RestDelay(p), 15);
        EXPECT_EQ(p.glassWait, 180);
    }
    EXPECT_EQ(world.CellAt(1, 8).content, 3);
    // The cell already has the colour it will hold, but no piece stands in it until the glorbit
    // arrives. Ids start at 1, which leaves 0 free for "none".
    EXPECT_EQ(world.CellAt(1, 8).piece, 0u);
    EXPECT_EQ(world.CellAt(0, 8).content, -1);
    EXPECT_EQ(world.topRow, 6);
    EXPECT_EQ(world.nextId, 4);
}

// With seeds 1 and 99 the pieces compare equal, so no starting value of a piece may depend on the
// seed.
TEST(StartLevel, SeedChangesOnlyTheGenerator) {
    Level level = MakeLevel(kColumnOfThree);
    World a, b;
    a.StartLevel(level, 1);
    b.StartLevel(level, 99);
    EXPECT_EQ(a.pieces, b.pieces);
    EXPECT_NE(a.rng, b.rng);
}

TEST(StartLevel, ClockMovesAndPoints) {
    struct Case {
        std::int32_t seconds, moves;
        std::array<std::int32_t, 6> rudarera;
        std::int32_t clock, targets;
        std::array<std::int32_t, 6> points, collect;
    };
    // The clock is 30 for each second plus 1, so 60 gives 1801 and 1 gives 31; zero or negative
    // seconds give 0. Each positive rudarera entry is a target. Once there is a target, only the
    // colours to collect pay 10 and the rest pay nothing; without one, all six pay. An entry of -1
    // is stored as 0 in collect.
    const Case cases[] = {
        {60, 0, {0, 0, 0, 0, 0, 0}, 1801, 0, {10, 10, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0}},
        {0, 20, {0, 5, 0, 0, 0, 0}, 0, 1, {0, 10, 0, 0, 0, 0}, {0, 5, 0, 0, 0, 0}},
        {-3, 0, {-1, 5, -1, 7, 0, 0}, 0, 2, {0, 10, 0, 10, 0, 0}, {0, 5, 0, 7, 0, 0}},
        {1, 0, {-1, -1, -1, -1, -1, -1}, 31, 0, {10, 10, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Level level = MakeLevel(kColumnOfThree);
        level.seconds = c.seconds;
        level.moves = c.moves;
        level.rudarera = c.rudarera;
        World world;
        world.StartLevel(level, 1);
        EXPECT_EQ(world.clock, c.clock) << c.seconds;
        EXPECT_EQ(world.moves, c.moves);
        EXPECT_EQ(world.targets, c.targets);
        EXPECT_EQ(world.points, c.points);
        EXPECT_EQ(world.collect, c.collect);
    }
}

TEST(StartLevel, TypesRocksBombsAndHints) {
    Level level = MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "1r#####",
                             "2B#####", "a3#####"});
    level.cells[8][1].hint = true;
    level.cells[7][0].locked = true;
    // This adds a cell above the drawing's first used row, which is why the top row is 5 and not
    // 6.
    level.cells[5][6].exists = true;
    level.cells[5][6].hint = true;  // a hint on an empty cell doesn't count
    struct Case {
        std::uint8_t type;
        bool logic, shield;
        std::int32_t high;
    };
    // The logic range is set for every type, even where it isn't used; only kLogic4 raises its
    // upper end to 4.
    for (const Case& c : {Case{kNormal, false, false, 3}, Case{kShield, false, true, 3}, Case{kLogic, true, false, 3},
                          Case{kLogic4, true, false, 4}}) {
        level.type = c.type;
        World world;
        world.StartLevel(level, 1);
        EXPECT_EQ(world.logic, c.logic);
        EXPECT_EQ(world.shield, c.shield);
        EXPECT_EQ(world.logicLow, 2);
        EXPECT_EQ(world.logicHigh, c.high);
        EXPECT_TRUE(world.hasRocks);
        EXPECT_EQ(world.bombs, 1);
        EXPECT_TRUE(world.hasHints);
        EXPECT_EQ(world.tutorialWait, 45);
        EXPECT_EQ(world.topRow, 5);
        for (const Piece& p : world.pieces) {
            // A shield level puts glass on its glorbits but not on bombs.
            EXPECT_EQ(p.glass, c.shield && p.colour != kBomb);
            EXPECT_EQ(p.glassLevel, 0);
        }
        // Bottom row first, each row from the left: the glorbit on the rock is first.
        EXPECT_EQ(world.pieces[0].colour, 1);
        EXPECT_TRUE(world.CellAt(0, 8).rock);
        EXPECT_TRUE(world.CellAt(1, 6).rock);
        // The order is (0,8), (1,8), (0,7), (1,7), (0,6): the hinted 3 is second, the locked 2
        // third and the bomb fourth. The bare rock at (1,6) makes no piece.
        EXPECT_TRUE(world.pieces[1].hint);
        EXPECT_TRUE(world.pieces[2].locked);
        EXPECT_EQ(world.pieces[3].colour, kBomb);
    }
}

TEST(StartLevel, HintOnlyOnEmptyCellsIsNoTutorial) {
    Level level = MakeLevel(kColumnOfThree);
    level.cells[0][0].exists = true;
    level.cells[0][0].hint = true;
    World world;
    world.StartLevel(level, 1);
    EXPECT_FALSE(world.hasHints);
    EXPECT_EQ(world.tutorialWait, 0);
}

TEST(StartLevel, ShapeWithoutCellsHasTopRowZero) {
    Level level;
    level.number = 3;
    World world;
    world.StartLevel(level, 1);
    // With no cell to find, the top row falls back to 0, which is still a valid row.
    EXPECT_EQ(world.topRow, 0);
    EXPECT_TRUE(world.pieces.empty());
}

TEST(StartLevel, FirstEventIsStartWithIdOne) {
    World world;
    world.StartLevel(MakeLevel(kColumnOfThree), 1);
    // These ticks let the world run on, so the checks below show that a new start resets the tick
    // count and event ids and empties the log.
    for (int i = 0; i < 50; ++i) world.Tick();
    world.StartLevel(MakeLevel(kColumnOfThree), 2);
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0].id, 1u);
    EXPECT_EQ(world.events[0].name, "start");
    // The value is the level's number, which MakeLevel sets to 5.
    EXPECT_EQ(world.events[0].values, fixture::Values({5}));
    EXPECT_EQ(world.tick, 0u);
    EXPECT_TRUE(world.log.empty());
}

TEST(StartLevel, RestartingFromTheWorldsOwnLevel) {
    World world;
    world.StartLevel(MakeLevel(kColumnOfThree), 1);
    // The argument is a member of the world being reset, so StartLevel must not wipe it before it
    // has been used.
    world.StartLevel(world.level, 1);
    EXPECT_EQ(world.pieces.size(), 3u);
    EXPECT_EQ(world.level.number, 5);
}

}  // namespace
}  // namespace qz
