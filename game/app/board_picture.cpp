/*
 * Turns a world into pixels in two stages: a full-size RGBA canvas, then a shrunken RGB PNG held
 * in a string. The canvas is painted back to front, cell backgrounds before discs, so the order of
 * the passes decides what shows. BoardPicture runs both stages, and EncodeBoardPng relies on the
 * pixel layout that Paint writes.
 */
#include "game/app/board_picture.h"

#include <algorithm>
#include <array>

#include <stb/stb_image_write.h>

namespace qz {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kNoCell{0x00, 0x60, 0x70};
constexpr Rgb kRock{0x70, 0x60, 0x58};
constexpr Rgb kGrid{0x30, 0x80, 0x90};
constexpr Rgb kInside{0x90, 0xD0, 0xE0};
constexpr Rgb kBombDisc{0x20, 0x20, 0x20};
constexpr Rgb kGlassDisc{0xA0, 0xA8, 0xB0};
constexpr Rgb kRing{0xE1, 0x25, 0x48};
constexpr std::array<Rgb, kColours> kDiscs{{
    {0x60, 0x9C, 0xF0},
    {0x40, 0xC8, 0x90},
    {0xF0, 0x70, 0xB0},
    {0xF0, 0xC8, 0x30},
    {0xE8, 0xDC, 0xB0},
    {0xB0, 0x50, 0xD0},
}};

constexpr int kDiscRadius = 8;
constexpr int kRingInside = 7;      // the ring is what lies beyond this radius
constexpr std::int32_t kHiddenGlass = 170;

// Does no bounds check: callers must keep x and y from 0 up to, but not including, the canvas
// width and height.
void Paint(std::vector<std::uint8_t>& canvas, int x, int y, const Rgb& colour) {
    std::uint8_t* p = &canvas[(std::size_t(y) * kCanvasWidth + std::size_t(x)) * 4];
    p[0] = colour[0];
    p[1] = colour[1];
    p[2] = colour[2];
    p[3] = 255;
}

// The first match wins, so a rock or a missing cell shows no grid line. The line is a cell's own
// left column and top row: x 24 belongs to cell 1 and is grid, x 25 is inside.
const Rgb& CellColour(const World& world, int x, int y) {
    const Cell& cell = world.CellAt(x / kPictureCell, y / kPictureCell);
    if (cell.content == -1) return kNoCell;
    if (cell.rock) return kRock;
    if (x % kPictureCell == 0 || y % kPictureCell == 0) return kGrid;
    return kInside;
}

// The bomb is tested first, so glass never changes its disc. The clamp keeps an odd colour number
// from indexing outside kDiscs, where colour 1 takes entry 0.
const Rgb& DiscColour(const Piece& g) {
    if (g.colour == kBomb) return kBombDisc;
    if (g.glass && g.glassLevel >= kHiddenGlass) return kGlassDisc;
    return kDiscs[std::size_t(std::clamp(g.colour, 1, kColours) - 1)];
}

bool InLine(const World& world, const Piece& g) {
    return std::find(world.line.begin(), world.line.end(), g.id) != world.line.end();
}

// Positions are in 256ths of a cell, and half a cell is added to reach the middle: px 384 gives 36
// + 12 = 48.
void DrawDisc(std::vector<std::uint8_t>& canvas, const Piece& g, bool ringed) {
    // Where the glorbit stands at this tick, so a falling one is drawn on its way down.
    // Worked out in 64 bits, since a saved world may place a glorbit anywhere.
    const std::int64_t cx = std::int64_t(g.px) * kPictureCell / 256 + kPictureCell / 2;
    const std::int64_t cy = std::int64_t(g.py) * kPictureCell / 256 + kPictureCell / 2;
    const Rgb& fill = DiscColour(g);
    for (int dy = -kDiscRadius; dy <= kDiscRadius; ++dy) {
        for (int dx = -kDiscRadius; dx <= kDiscRadius; ++dx) {
            const int d2 = dx * dx + dy * dy;
            if (d2 > kDiscRadius * kDiscRadius) continue;
            const std::int64_t x = cx + dx, y = cy + dy;
            // Clipped pixel by pixel, so a disc partly off the canvas keeps its visible part. The
            // casts to int below rely on this test having passed.
            if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight) continue;
            Paint(canvas, int(x), int(y), ringed && d2 >= kRingInside * kRingInside ? kRing : fill);
        }
    }
}

// Appends rather than assigns, so output handed over in several pieces joins in order.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), std::size_t(size));
}

}  // namespace

std::vector<std::uint8_t> DrawBoardCanvas(const World& world) {
    std::vector<std::uint8_t> canvas(kCanvasBytes);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) Paint(canvas, x, y, CellColour(world, x, y));
    // In piece order, so a later glorbit paints over an earlier one; a cleared glorbit
    // that is on its way out is not drawn at all.
    for (const Piece& g : world.pieces)
        if (world.Dying(g) == 0) DrawDisc(canvas, g, InLine(world, g));
    return canvas;
}

std::string EncodeBoardPng(const std::vector<std::uint8_t>& canvas, int width) {
    if (canvas.size() < kCanvasBytes) return {};
    // The width's share of the canvas, rounded up; in 64 bits so that no width overflows.
    const int f = int(std::max<std::int64_t>(1, (std::int64_t(width) + kCanvasWidth - 1) / std::max(width, 1)));
    // Whole division drops what doesn't fill a block: width 34 gives f 5 and a 33 by 43 picture,
    // leaving out the last 3 columns and the last row. Width 0 gives f 167 and a single pixel.
    const int w = kCanvasWidth / f, h = kCanvasHeight / f;
    std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
    for (int oy = 0; oy < h; ++oy) {
        for (int ox = 0; ox < w; ++ox) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int by = 0; by < f; ++by)
                    for (int bx = 0; bx < f; ++bx)
                        sum += canvas[((std::size_t(oy) * f + by) * kCanvasWidth + std::size_t(ox) * f + bx) * 4 + c];
                rgb[(std::size_t(oy) * w + ox) * 3 + c] = std::uint8_t(sum / (f * f));
            }
        }
    }
    std::string png;
    if (!stbi_write_png_to_func(AppendBytes, &png, w, h, 3, rgb.data(), w * 3)) return {};
    return png;
}

bool BoardPicture(const World& world, int width, std::string& png, std::string& error) {
    if (!world.running) {
        error = "no level is being played";
        return false;
    }
    std::string encoded = EncodeBoardPng(DrawBoardCanvas(world), width);
    if (encoded.empty()) return false;
    png = std::move(encoded);
    return true;
}

}  // namespace qz
