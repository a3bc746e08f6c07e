#include "game/core/line_cells.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(LineCells, ReadsPairsSeparatedByBlanksAndSemicolons) {
    struct Case {
        const char* text;
        std::vector<LineCell> cells;
    };
    const Case cases[] = {
        {"0,8 1,8 2,8", {{0, 8}, {1, 8}, {2, 8}}},
        {"0,8;1,8", {{0, 8}, {1, 8}}},
        {"0,8 1,8;2,8", {{0, 8}, {1, 8}, {2, 8}}},
        {"  ;6,0;; ", {{6, 0}}},
        // Each number may have white space and a sign before it.
        {"0, 8\t1,\n7", {{0, 8}, {1, 7}}},
        {"+3,-0", {{3, 0}}},
        {"0003,0004", {{3, 4}}},
        {"1,00000000000000000000000000000000003", {{1, 3}}},
        {"", {}},
        {" ; ", {}},
    };
    for (const Case& c : cases) {
        std::vector<LineCell> cells{{9, 9}};
        EXPECT_TRUE(ParseLineCells(c.text, cells)) << c.text;
        EXPECT_EQ(cells, c.cells) << c.text;
    }
}

TEST(LineCells, RefusesWhatIsNotAPairOnTheBoard) {
    const char* cases[] = {
        "7,0", "0,9", "-1,0", "0,-1",          // off the board
        "0,8,1,8",                             // a comma where a blank belongs
        "0 ,8", "0,", ",8", "0", "a,b", "0,8x", "1.5,2", "--1,2", "+,1",
        "0,8\n",                               // only blanks and semicolons separate pairs
        // Numbers too long for any whole number, which a scanned format would overflow on.
        "99999999999999999999999,0", "0,4294967297", "-2147483649,0",
    };
    for (const char* text : cases) {
        std::vector<LineCell> cells;
        EXPECT_FALSE(ParseLineCells(text, cells)) << text;
    }
}

}  // namespace
}  // namespace qz
