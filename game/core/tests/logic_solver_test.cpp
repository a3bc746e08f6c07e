/*
 * Checks the logic solver in two ways: against a brute-force search on small boards, and by
 * playing its answer under the game's own rules on a full one. Boards start as rows of text, which
 * MakeLevel and ShapeContents turn into cell values. TapEffect gives the steps one tap adds to
 * each cell, Tapped turns those steps into colours, and FewestTaps searches through Tapped. Both
 * helpers rest on TapEffect, so its own table of cases has to hold first.
 */
#include "game/core/logic_solver.h"

#include <gtest/gtest.h>

#include "game/core/tests/fixtures.h"

namespace qz {
namespace {

using fixture::MakeLevel;

const std::vector<std::string> kFull = {"2222222", "2222222", "2222222", "2222222", "2222222",
                                        "2222222", "2222222", "2222222", "2222222"};

struct EffectCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y;
    std::vector<std::array<int, 3>> moved;  // x, y, steps; every other cell 0
};

// Steps add up when several walks end on one cell. The lone glorbit gets 1 from the tap and 1 from
// each of four walks, so 5. In the last case the walks up and down come back to (3,4), giving 3,
// while those left and right end at x 0 and 6.
TEST(LogicSolver, TapEffectsWalkWrapAndSkip) {
    const std::vector<EffectCase> cases = {
        {"the four nearest on a full board", kFull, 3, 4, {{3, 4, 1}, {2, 4, 1}, {4, 4, 1}, {3, 3, 1}, {3, 5, 1}}},
        {"walks wrap round the edges", kFull, 0, 0, {{0, 0, 1}, {6, 0, 1}, {1, 0, 1}, {0, 8, 1}, {0, 1, 1}}},
        {"a lone glorbit is reached by all four walks",
         {"#######", "#######", "#######", "#######", "###2###", "#######", "#######", "#######", "#######"},
         3, 4, {{3, 4, 5}}},
        {"holes, empty cells and bombs are stepped over",
         {"#######", "#######", "#######", "#######", "2#B3.#2", "#######", "#######", "#######", "#######"},
         3, 4, {{3, 4, 3}, {0, 4, 1}, {6, 4, 1}}},
    };
    for (const EffectCase& c : cases) {
        const Contents board = ShapeContents(MakeLevel(c.rows));
        // Starts at 0 everywhere, so a step on a cell the case doesn't list fails the comparison.
        // Cells are indexed row first, hence m[1] before m[0].
        Contents expected{};
        for (const auto& m : c.moved) expected[m[1]][m[0]] = m[2];
        EXPECT_EQ(TapEffect(board, c.x, c.y), expected) << c.name;
    }
}

// Applies taps to a board in the solver's own terms.
Contents Tapped(Contents board, const std::vector<LogicTap>& taps, std::int32_t low, std::int32_t high) {
    for (const LogicTap& t : taps) {
        // Cycling keeps a glorbit a glorbit, so earlier taps don't change where the walks end.
        // Steps wrap within low to high: in a cycle of 2 to 4, a 4 moved 2 steps becomes 2 + (2 +
        // 2) % 3 = 3. Values outside the cycle stay as they are.
        const Contents e = TapEffect(board, t.x, t.y);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                if (board[y][x] >= low && board[y][x] <= high)
                    board[y][x] = low + (board[y][x] - low + e[y][x]) % (high - low + 1);
    }
    return board;
}

// The fewest taps over every combination on a small board, by brute force.
std::size_t FewestTaps(const Contents& board, std::int32_t low, std::int32_t high) {
    std::vector<LogicTap> cells;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x)
            if (board[y][x] >= 1 && board[y][x] <= kColours) cells.push_back({x, y});
    // After p taps on the same cell every colour is back where it began, and the order of taps
    // doesn't matter, so 0 to p - 1 taps per cell cover every outcome. Nine cells with two colours
    // make 512 combinations; the cross of eleven cells with three makes 177147.
    const int p = high - low + 1;
    std::size_t combos = 1;
    for (std::size_t i = 0; i < cells.size(); ++i) combos *= std::size_t(p);
    // Stays at SIZE_MAX when no combination gives one colour, which the caller reads as
    // unsolvable.
    std::size_t best = SIZE_MAX;
    for (std::size_t combo = 0; combo < combos; ++combo) {
        std::vector<LogicTap> taps;
        // Reads combo as a number in base p with one digit per cell, the digit being that cell's
        // taps. With p = 3, combo 5 is two taps on the first cell and one on the second.
        std::size_t rest = combo;
        for (const LogicTap& c : cells) {
            for (std::size_t k = 0; k < rest % std::size_t(p); ++k) taps.push_back(c);
            rest /= std::size_t(p);
        }
        if (taps.size() >= best) continue;
        const Contents after = Tapped(board, taps, low, high);
        std::int32_t first = 0;
        bool one = true;
        for (const LogicTap& c : cells) {
            if (!first) first = after[c.y][c.x];
            one = one && after[c.y][c.x] == first;
        }
        if (one) best = taps.size();
    }
    return best;
}

struct BoardCase {
    const char* name;
    std::vector<std::string> rows;
    std::uint8_t type;
};

const std::vector<BoardCase> kSmallBoards = {
    {"3 by 3, two colours", {"#######", "#######", "#######", "##223##", "##232##", "##322##", "#######", "#######", "#######"}, kLogic},
    {"3 by 3, three colours", {"#######", "#######", "#######", "##243##", "##332##", "##424##", "#######", "#######", "#######"}, kLogic4},
    {"a ring round a bomb", {"#######", "#######", "#######", "##323##", "##2B2##", "##332##", "#######", "#######", "#######"}, kLogic},
    {"a cross with gaps that no taps solve", {"#######", "#######", "###3###", "##424##", "#2#3#2#", "##324##", "###4###", "#######", "#######"}, kLogic4},
};

TEST(LogicSolver, FindsTheFewestTapsOnSmallBoards) {
    for (const BoardCase& c : kSmallBoards) {
        const Contents board = ShapeContents(MakeLevel(c.rows));
        const std::int32_t high = c.type == kLogic4 ? 4 : 3;
        const LogicSolution solution = SolveLogic(board, 2, high);
        const std::size_t fewest = FewestTaps(board, 2, high);
        // Both searches must also agree when a board has no answer; there are then no taps to
        // check.
        ASSERT_EQ(solution.solvable, fewest != SIZE_MAX) << c.name;
        if (!solution.solvable) continue;
        EXPECT_EQ(solution.taps.size(), fewest) << c.name;
        const Contents after = Tapped(board, solution.taps, 2, high);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x)
                if (after[y][x] >= 1 && after[y][x] <= kColours) {
                    EXPECT_EQ(after[y][x], solution.colour) << c.name;
                }
    }
}

TEST(LogicSolver, ItsTapsWinTheLevelOnTheRealRules) {
    // A full board scrambled by a handful of taps: too big for brute force, so the
    // solution is checked by playing it.
    Contents scrambled = ShapeContents(MakeLevel(kFull));
    // With two colours a second identical tap undoes the first, so these same five taps would
    // solve the board again. The shortest answer therefore has at most five.
    scrambled = Tapped(scrambled, {{0, 0}, {3, 4}, {6, 8}, {2, 7}, {5, 1}}, 2, 3);
    std::vector<std::string> rows;
    for (const auto& row : scrambled) {
        std::string text;
        for (std::int32_t c : row) text += char('0' + c);
        rows.push_back(text);
    }
    Level level = MakeLevel(rows);
    level.type = kLogic;
    const LogicSolution solution = SolveLogic(ShapeContents(level), 2, 3);
    ASSERT_TRUE(solution.solvable);
    EXPECT_LE(solution.taps.size(), 5u);

    World world = fixture::Started(level);
    for (const LogicTap& t : solution.taps) {
        // A win before the last tap would mean that a shorter answer existed.
        ASSERT_EQ(world.ending, 0) << "won before the last tap";
        fixture::Play(world, {{t.x, t.y}});
    }
    EXPECT_EQ(world.ending, 1);
    EXPECT_EQ(world.movesUsed, std::int32_t(solution.taps.size()));
}

TEST(LogicSolver, RefusesColoursOutsideTheCycle) {
    const Contents board = ShapeContents(MakeLevel(
        {"#######", "#######", "#######", "##223##", "##252##", "##322##", "#######", "#######", "#######"}));
    EXPECT_FALSE(SolveLogic(board, 2, 3).solvable);
    // With only a bomb there is no glorbit to show a winning colour, so this counts as unsolvable,
    // not as solved with no taps.
    EXPECT_FALSE(SolveLogic(ShapeContents(MakeLevel({"#######", "#######", "#######", "#######", "###B###",
                                                     "#######", "#######", "#######", "#######"})),
                            2, 3)
                     .solvable)
        << "a board without glorbits";
}

TEST(LogicSolver, ASolvedBoardNeedsNoTaps) {
    const LogicSolution solution = SolveLogic(ShapeContents(MakeLevel(kFull)), 2, 3);
    EXPECT_TRUE(solution.solvable);
    EXPECT_TRUE(solution.taps.empty());
    EXPECT_EQ(solution.colour, 2);
}

}  // namespace
}  // namespace qz
