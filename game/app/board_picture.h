#pragma once
// The board as a small schematic picture for AIs and scripts that can't see the window:
// 24 pixels a cell, each glorbit a disc in a fixed colour, the glorbits of the line ringed,
// rocks and cells outside the level's shape marked. Drawn from the world alone, never
// from the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/world.h"

namespace qz {

inline constexpr int kPictureCell = 24;
inline constexpr int kCanvasWidth = kColumns * kPictureCell;                     // 168
inline constexpr int kCanvasHeight = kRows * kPictureCell;                       // 216
inline constexpr std::size_t kCanvasBytes = std::size_t(kCanvasWidth) * kCanvasHeight * 4;  // RGBA

// The board at full size: kCanvasWidth by kCanvasHeight pixels, red, green, blue, alpha,
// rows from the top; alpha is always 255.
std::vector<std::uint8_t> DrawBoardCanvas(const World& world);

// The canvas shrunk by the whole factor that brings it to width or below (never grown),
// each pixel the average of the block it covers, as an RGB PNG. Empty when the canvas is
// too short or the encoder fails.
std::string EncodeBoardPng(const std::vector<std::uint8_t>& canvas, int width);

// What a game host answers when asked for a picture: false with "no level is being
// played" when the world isn't running, false with error untouched when the encoder gives
// nothing, otherwise true with the PNG in png.
bool BoardPicture(const World& world, int width, std::string& png, std::string& error);

}  // namespace qz
