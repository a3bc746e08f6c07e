#pragma once
// Pictures from disk or the packs: PNG only, read through a decoder made for untrusted
// input, with the picture's size checked from its header before anything is decoded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The largest side of the game's own art: the biggest pictures are full-screen 1920x1080
// backgrounds, and 4096 leaves room for bigger screens while keeping a picture under
// 64 MB once decoded.
constexpr std::uint32_t kGamePictureSide = 4096;
// The largest side of a player's picture from the friends' picture pack, which comes from
// outside the game: the pictures are drawn at most 160 pixels across (320 on a doubled
// screen), and 512 keeps one under 1 MB once decoded.
constexpr std::uint32_t kPlayerPictureSide = 512;

// Checks the PNG signature and the header's width and height against the side limit,
// without decoding. Errors (without the file name): "not a PNG picture (only PNG is
// read)", "a side of 0 pixels", "WxH is larger than NxN", or the decoder's reason.
bool CheckPictureHeader(std::string_view bytes, std::uint32_t maxSide, std::uint32_t& width, std::uint32_t& height,
                        std::string& error);

// Decodes PNG bytes into width x height x 4 bytes of RGBA, rows top to bottom, after
// CheckPictureHeader passes. Errors as CheckPictureHeader gives them, or the decoder's
// reason for a damaged picture.
bool DecodePicture(std::string_view bytes, std::uint32_t maxSide, int& width, int& height,
                   std::vector<std::uint8_t>& pixels, std::string& error);

// Reads the file (through ReadFile) and decodes it. Errors: "cannot read <file name>" for a
// file that isn't there (MissingPictureText), the guard's sentence for one that can't be
// read, or "<file name>: " and DecodePicture's reason.
bool LoadImage(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& pixels,
               std::string& error, std::uint32_t maxSide = kGamePictureSide);

// LoadImage's error for a picture that isn't there at all, on disk or in the packs; a picture
// that is optional is told apart by it from one that was refused.
std::string MissingPictureText(const std::filesystem::path& path);

}  // namespace vesk
