#pragma once
// Where the board sits on the play view's canvas, recomputed every frame, and the cell
// under a screen point.
namespace qz {

struct PlayLayout {
    float canvasX = 0, canvasY = 0, canvasWidth = 1, canvasHeight = 1;
    float hudHeight = 0;
    float boardX = 0, boardY = 0;  // the board's top-left corner, whole pixels
    float boardWidth = 0, boardHeight = 0;
    float cellSize = 4;  // side of one cell in pixels, at least 4
    float unitSize = 4.0f / 256;  // one 1/256-cell position unit in pixels

    // The centre of cell (x, y) on screen.
    float CellCentreX(float x) const { return (x + 0.5f) * cellSize + boardX; }
    float CellCentreY(float y) const { return (y + 0.5f) * cellSize + boardY; }
};

// The board fitted into the canvas below and above a head-up display row each, with the
// interface font size in pixels.
PlayLayout ComputePlayLayout(float canvasX, float canvasY, float canvasWidth, float canvasHeight, float fontSize);

// The cell index x + 7 y under the point, or -1 off the board. strict: the point must also
// lie within 0.34 of the cell's middle on both axes, so a line can pass diagonally between
// two cells without touching the ones beside its path.
int CellAt(const PlayLayout& layout, float px, float py, bool strict);

}  // namespace qz
