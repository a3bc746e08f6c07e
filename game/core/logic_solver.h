#pragma once
// Exact solutions of logic boards.
//
// A tap moves the tapped glorbit and the nearest glorbit in each of the four directions
// (the walks wrap round the board and step over holes, empty cells and bombs) one step
// along the level's colour cycle. Taps therefore add up modulo the cycle's length, and
// which taps turn the whole board into one colour is a system of linear equations over
// the integers modulo 2 (colours 2 to 3) or 3 (colours 2 to 4), both fields.
#include <array>
#include <cstdint>
#include <vector>

#include "game/core/level.h"

namespace qz {

// A board's cells as the world keeps their contents: -1 no cell, 0 empty, 1 to 6 a
// colour, 7 a bomb; [row][column].
using Contents = std::array<std::array<std::int32_t, kColumns>, kRows>;

struct LogicTap {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const LogicTap&, const LogicTap&) = default;
};

struct LogicSolution {
    bool solvable = false;
    std::vector<LogicTap> taps;  // in board order; a cell tapped twice appears twice
    std::int32_t colour = 0;     // the colour every glorbit shows afterwards
};

// The contents of a level's shape as the level starts (pieces in their own cells).
Contents ShapeContents(const Level& level);

// What one tap at (x, y) does: how many steps each cell moves along the cycle.
Contents TapEffect(const Contents& board, std::int32_t x, std::int32_t y);

// The fewest taps that turn every glorbit of the board into one colour of the cycle
// low..high, searched over every solution when there are at most 4096 of them for a
// colour (otherwise the first one found). Not solvable when a glorbit's colour lies
// outside the cycle or no taps reach one colour. A board already of one colour is solved
// by no taps.
LogicSolution SolveLogic(const Contents& board, std::int32_t low, std::int32_t high);

}  // namespace qz
