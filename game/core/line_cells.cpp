#include "game/core/line_cells.h"

#include <cstddef>

#include "game/core/level.h"

namespace qz {
namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads white space, an optional sign and at least one digit at pos, moving pos past
// them. Numbers longer than any cell's are refused, so nothing can overflow.
bool ReadWhole(std::string_view text, std::size_t& pos, int& out) {
    while (pos < text.size() && IsWhite(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const std::size_t digits = pos;
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > 1000000) return false;
    }
    if (pos == digits) return false;
    out = int(negative ? -value : value);
    return true;
}

}  // namespace

bool ParseLineCells(std::string_view text, std::vector<LineCell>& cells) {
    cells.clear();
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ';')) ++pos;
        if (pos == text.size()) return true;
        LineCell cell;
        if (!ReadWhole(text, pos, cell.x)) return false;
        if (pos == text.size() || text[pos] != ',') return false;
        ++pos;
        if (!ReadWhole(text, pos, cell.y)) return false;
        if (!OnBoard(cell.x, cell.y)) return false;
        cells.push_back(cell);
    }
}

}  // namespace qz
