#include <gtest/gtest.h>

#include <climits>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using fixture::MakeLevel;
using fixture::Started;

// A blast walks from the column beside its own; a column off the board has no glorbit
// resting in it, so a walk that starts off the board stops at once. Only a column right
// next to the board (-1 or 7) reaches the row, and no column overflows.
TEST(BlowRow, WalksStartingOffTheBoardStopAtOnce) {
    const Level level = MakeLevel({"#######", "#######", "#######", "#######", "#######", "#######", "#######",
                                   "#######", "1212121"});
    struct Case {
        std::int32_t x, y, marked;
    };
    const Case cases[] = {
        {INT32_MIN, 8, 0}, {-5, 8, 0}, {-2, 8, 0}, {-1, 8, 7},       {0, 8, 6},         {3, 8, 6},
        {6, 8, 6},         {7, 8, 7},  {8, 8, 0},  {100, 8, 0},      {INT32_MAX, 8, 0}, {3, -1, 0},
        {3, 9, 0},         {3, INT32_MIN, 0},      {INT32_MAX, INT32_MAX, 0},
    };
    for (const Case& c : cases) {
        World world = Started(level);
        EXPECT_EQ(world.BlowRow(c.x, c.y), c.marked) << c.x << "," << c.y;
        std::int32_t marked = 0;
        for (const Piece& p : world.pieces) marked += p.marked ? 1 : 0;
        EXPECT_EQ(marked, c.marked) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace qz
