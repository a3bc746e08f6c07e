#pragma once
// The cells of a drawn line as scripts, macros and AIs write them: "x,y x,y x,y". Pairs
// are separated by blanks or semicolons; each number may have white space and a sign
// before it, and the comma follows the first number at once.
#include <string_view>
#include <vector>

namespace qz {

struct LineCell {
    int x = 0;
    int y = 0;
    friend bool operator==(const LineCell&, const LineCell&) = default;
};

// Reads every pair of the text, in order. False when anything doesn't read as a pair, a
// number is too long to be a whole number, or a cell lies off the board (x 0 to 6, y 0 to
// 8). A text of only blanks and semicolons reads as no cells.
bool ParseLineCells(std::string_view text, std::vector<LineCell>& cells);

}  // namespace qz
