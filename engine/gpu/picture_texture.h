#pragma once
// Textures made from pictures in the game's data (loose files or packs), ready for the
// interface to draw through their uiTexture.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gpu/device.h"

namespace vesk {

struct PictureTexture {
    gpu::TextureRef texture;
    int32_t width = 0;
    int32_t height = 0;
};

// Reads and decodes the picture and makes its texture. On failure the picture texture
// keeps what it held and `error` says why: the picture reader's message, or "the graphics
// card refused " and the file name.
bool LoadTexture(gpu::Device* device, const std::filesystem::path& path, PictureTexture& picture, std::string& error);

// Makes the texture from 8-bit RGBA pixels, rows top to bottom; false (keeping what the
// picture texture held) without a device, for a size not above 0, for too few pixels, or
// when the device refuses.
bool MakePictureTexture(gpu::Device* device, int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                        PictureTexture& picture);

}  // namespace vesk
