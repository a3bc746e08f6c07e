#pragma once
// Design checks for levels: faults that the rules would turn into a level that can't be
// won, is won before the player does anything, or hands out stars that mean nothing.
// The level pack is checked with these before it ships (qz-headless check-levels), and
// a level editor can show them as the player builds a level.
#include <string>
#include <vector>

#include "game/core/level.h"

namespace qz {

// The faults of one level, each a short lower-case sentence; empty when it has none.
std::vector<std::string> CheckLevel(const Level& level);

// The faults of a whole pack: each level's (prefixed with "level <n>: ") and those
// between levels (ids that repeat).
std::vector<std::string> CheckLevels(const std::vector<Level>& levels);

// Which cells can ever hold a glorbit: from the level's starting glorbits, from the
// refill (columns reached from the board's top row), by falling and by sliding sideways.
// Always false for cells outside the shape. [row][column].
std::array<std::array<bool, kColumns>, kRows> FillableCells(const Level& level);

}  // namespace qz
