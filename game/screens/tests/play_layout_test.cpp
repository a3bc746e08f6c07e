#include <gtest/gtest.h>

#include "game/screens/play_layout.h"

namespace qz {
namespace {

TEST(PlayLayout, FitsTheBoardBetweenTheHudRows) {
    struct Case {
        float width, height, font;
        float hud, cell, boardX, boardY;
    };
    const Case cases[] = {
        // 740 by 1000 with a 16-pixel font: the room of 840 limits the cell to 91.30.
        {740, 1000, 16, 80, 840 / 9.2f, 50, 89},
        // A wide canvas is limited by its height; a narrow one by its width.
        {2000, 600, 16, 48, 504 / 9.2f, 808, 53},
        {370, 2000, 16, 160, 50, 10, 160 + 615},
        // Smaller than the head-up display: the cell falls to 4 and the board is centred around the canvas.
        {50, 30, 16, 35.2f, 4, 11, -3},
    };
    for (const Case& c : cases) {
        const PlayLayout l = ComputePlayLayout(0, 0, c.width, c.height, c.font);
        EXPECT_FLOAT_EQ(l.hudHeight, c.hud) << c.width << "x" << c.height;
        EXPECT_NEAR(l.cellSize, c.cell, 1e-3) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(l.boardWidth, 7 * l.cellSize);
        EXPECT_FLOAT_EQ(l.boardHeight, 9 * l.cellSize);
        EXPECT_FLOAT_EQ(l.unitSize, l.cellSize / 256);
        EXPECT_NEAR(l.boardX, c.boardX, 1) << c.width << "x" << c.height;
        EXPECT_NEAR(l.boardY, c.boardY, 1) << c.width << "x" << c.height;
        EXPECT_EQ(l.boardX, float(int(l.boardX))) << "whole pixels";
    }
}

TEST(PlayLayout, CanvasOffsetMovesTheBoard) {
    const PlayLayout a = ComputePlayLayout(0, 0, 740, 1000, 16);
    const PlayLayout b = ComputePlayLayout(300, 20, 740, 1000, 16);
    EXPECT_EQ(b.boardX - a.boardX, 300);
    EXPECT_EQ(b.boardY - a.boardY, 20);
}

TEST(PlayLayout, CellAtPoints) {
    PlayLayout l;
    l.boardX = 10;
    l.boardY = 20;
    l.cellSize = 100;
    struct Case {
        float x, y;
        bool strict;
        int cell;
    };
    const Case cases[] = {
        {60, 70, false, 0},      {60, 70, true, 0},        {709, 919, false, 62}, {710, 70, false, -1},
        {9, 70, false, -1},      {60, 920, false, -1},     {60, 19, false, -1},   {360, 470, true, 3 + 7 * 4},
        {15, 25, false, 0},      {15, 25, true, -1},       {60 + 33, 70, true, 0}, {60 + 36, 70, true, -1},
        {60, 70 - 35, true, -1}, {160 - 33, 170 - 33, true, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellAt(l, c.x, c.y, c.strict), c.cell) << c.x << "," << c.y << " strict " << c.strict;
}

}  // namespace
}  // namespace qz
