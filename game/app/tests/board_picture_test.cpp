#include "game/app/board_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <stb/stb_image.h>

#include "game/core/tests/test_host.h"
#include "game/core/view_commands.h"

namespace qz {
namespace {

using Rgb = std::array<int, 3>;

constexpr Rgb kNoCell{0x00, 0x60, 0x70}, kRock{0x70, 0x60, 0x58}, kGrid{0x30, 0x80, 0x90},
    kInside{0x90, 0xD0, 0xE0}, kBombDisc{0x20, 0x20, 0x20}, kGlassDisc{0xA0, 0xA8, 0xB0},
    kRing{0xE1, 0x25, 0x48}, kBlue{0x60, 0x9C, 0xF0}, kPurple{0xB0, 0x50, 0xD0};

// A running world built by hand: every cell exists and is empty unless told otherwise, and
// each glorbit rests in its cell.
struct Board {
    World world;
    Board() {
        world.running = true;
        for (auto& row : world.cells)
            for (Cell& cell : row) cell.content = 0;
    }
    Piece& Add(int colour, int x, int y) {
        Piece g;
        g.id = world.nextId++;
        g.colour = colour;
        g.x = x;
        g.y = y;
        g.px = x * 256;
        g.py = y * 256;
        world.pieces.push_back(g);
        world.cells[y][x].content = colour;
        return world.pieces.back();
    }
};

Rgb At(const std::vector<std::uint8_t>& canvas, int x, int y) {
    const std::uint8_t* p = &canvas[(std::size_t(y) * kCanvasWidth + std::size_t(x)) * 4];
    EXPECT_EQ(p[3], 255);
    return {p[0], p[1], p[2]};
}

struct Decoded {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;
};

Decoded Decode(const std::string& png) {
    Decoded d;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &d.width,
                                          &d.height, &d.channels, 3);
    if (data) {
        d.pixels.assign(data, data + std::size_t(d.width) * std::size_t(d.height) * 3);
        stbi_image_free(data);
    }
    return d;
}

TEST(BoardPicture, CellsAreMarkedByWhatTheyAre) {
    Board b;
    b.world.cells[0][0].content = -1;
    b.world.cells[0][1].rock = true;
    const auto canvas = DrawBoardCanvas(b.world);
    ASSERT_EQ(canvas.size(), kCanvasBytes);
    struct Case {
        int x, y;
        Rgb colour;
    };
    const Case cases[] = {
        {0, 0, kNoCell},     {23, 23, kNoCell},  // outside the shape, grid lines included
        {24, 0, kRock},      {30, 5, kRock},     // a rock covers its grid lines too
        {48, 10, kGrid},     {60, 24, kGrid},    // the first column and row of pixels of a cell
        {49, 25, kInside},   {167, 215, kInside},
    };
    for (const Case& c : cases) EXPECT_EQ(At(canvas, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(BoardPicture, GlorbitsAreDiscsOfTheirColourAndTheLineIsRinged) {
    Board b;
    b.Add(1, 0, 1);                                // blue, in the line
    b.Add(kBomb, 2, 1);
    b.Add(3, 4, 1).glass = true;                   // glass not yet thick enough to hide it
    Piece& hidden = b.Add(6, 5, 1);
    hidden.glass = true;
    hidden.glassLevel = 170;
    b.world.pieces[2].glassLevel = 169;
    b.Add(9, 6, 6);                                // colours beyond 6 draw as 6
    b.world.SetDying(b.Add(2, 3, 4), 5);           // cleared: not drawn at all
    b.world.line = {b.world.pieces[0].id};
    const auto canvas = DrawBoardCanvas(b.world);

    const int cy = 24 + 12;
    struct Case {
        int x, y;
        Rgb colour;
    };
    const Case cases[] = {
        {12, cy, kBlue},            {12 + 6, cy, kBlue},          {12 + 7, cy, kRing},
        {12, cy - 8, kRing},        {12 + 6, cy + 6, kInside},    // 72 > 64: outside the disc
        {48 + 12, cy, kBombDisc},   {96 + 12, cy, {0xF0, 0x70, 0xB0}}, {120 + 12, cy, kGlassDisc},
        {144 + 12, 144 + 12, kPurple}, {72 + 12, 96 + 12, kInside},
    };
    for (const Case& c : cases) EXPECT_EQ(At(canvas, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(BoardPicture, DiscsAtTheEdgesAreWholeOrCutAtTheCanvas) {
    Board b;
    b.Add(2, 6, 8);             // the bottom right cell: the whole disc fits
    Piece& falling = b.Add(1, 1, 0);
    falling.py = -128;          // half a cell above the board while it falls in
    falling.falling = true;
    const auto canvas = DrawBoardCanvas(b.world);
    const Rgb green{0x40, 0xC8, 0x90};
    for (auto [x, y] : {std::pair{156 + 8, 204}, {156 - 8, 204}, {156, 204 + 8}, {156, 204 - 8}})
        EXPECT_EQ(At(canvas, x, y), green) << x << "," << y;
    // Centre at (36, 0): the lower half is drawn, the rest falls outside the canvas.
    EXPECT_EQ(At(canvas, 36, 0), kBlue);
    EXPECT_EQ(At(canvas, 36, 8), kBlue);
    EXPECT_EQ(At(canvas, 36, 9), kInside);

    // A saved world may place a glorbit anywhere: one far off the board draws nothing.
    Board far;
    far.Add(3, 0, 0).px = INT32_MAX;
    far.Add(3, 1, 0).py = INT32_MIN;
    const auto empty = DrawBoardCanvas(far.world);
    EXPECT_EQ(At(empty, 12, 12), kInside);
    EXPECT_EQ(At(empty, 36, 12), kInside);
}

TEST(BoardPicture, ShrinksByAWholeFactorToTheWidthAsked) {
    Board b;
    b.Add(4, 3, 3);
    const auto canvas = DrawBoardCanvas(b.world);
    struct Case {
        int width, w, h;
    };
    const Case cases[] = {{768, 168, 216}, {2048, 168, 216}, {168, 168, 216}, {167, 84, 108},
                          {100, 84, 108},  {84, 84, 108},    {83, 56, 72},    {64, 56, 72},
                          {INT_MAX, 168, 216}};
    for (const Case& c : cases) {
        Decoded d = Decode(EncodeBoardPng(canvas, c.width));
        EXPECT_EQ(d.width, c.w) << c.width;
        EXPECT_EQ(d.height, c.h) << c.width;
        EXPECT_EQ(d.channels, 3) << c.width;
    }

    // At full size the pixels come through unchanged; shrunk by 3, each is the average of
    // its 3 by 3 block, truncated.
    Decoded full = Decode(EncodeBoardPng(canvas, 768));
    ASSERT_EQ(full.pixels.size(), std::size_t(168 * 216 * 3));
    for (std::size_t i = 0, p = 0; i < canvas.size(); i += 4, p += 3)
        ASSERT_EQ(std::vector<std::uint8_t>(canvas.begin() + i, canvas.begin() + i + 3),
                  std::vector<std::uint8_t>(full.pixels.begin() + p, full.pixels.begin() + p + 3));
    Decoded small = Decode(EncodeBoardPng(canvas, 64));
    ASSERT_EQ(small.pixels.size(), std::size_t(56 * 72 * 3));
    // The block of output pixel (8, 8) starts at (24, 24): one grid row and column of five
    // pixels, the other four the cell's inside.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(small.pixels[(8 * 56 + 8) * 3 + c], (5 * kGrid[c] + 4 * kInside[c]) / 9);
}

TEST(BoardPicture, RefusesWithoutALevelAndGivesNothingForAShortCanvas) {
    World idle;
    std::string png = "kept", error;
    EXPECT_FALSE(BoardPicture(idle, 768, png, error));
    EXPECT_EQ(error, "no level is being played");
    EXPECT_EQ(png, "kept");
    EXPECT_TRUE(EncodeBoardPng(std::vector<std::uint8_t>(kCanvasBytes - 1), 768).empty());
}

// The command as an AI calls it, against a host whose picture is this one.
class PictureHost : public testing::TestHost {
public:
    bool Picture(std::uint32_t width, std::string& png, std::string& error) override {
        return BoardPicture(session.world, int(width), png, error);
    }
};

TEST(BoardPicture, TheViewCommandGivesAPngOfTheBoardAtTheWidthAsked) {
    PictureHost host;
    vesk::cmd::Registry registry;
    RegisterViewCommands(registry, host);
    vesk::cmd::Result r = registry.RunLine("view.picture width=100");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "No picture: no level is being played");

    Board b;
    host.session.world = b.world;
    r = registry.RunLine("view.picture width=100");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "Orbalune as the player sees it.");
    EXPECT_EQ(r.image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    Decoded d = Decode(r.image);
    EXPECT_EQ(d.width, 84);
    EXPECT_EQ(d.height, 108);
}

}  // namespace
}  // namespace qz
