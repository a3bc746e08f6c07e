#pragma once
// A picture on the graphics device, as the play view and the screens draw it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/gpu/device.h"

namespace qz {

// A rectangle of a picture's pixels: x0, y0 its first column and row, x1, y1 past its last.
struct PixelBox {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Sprite {
    std::shared_ptr<vesk::gpu::Texture> texture;  // empty when the picture did not load
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool opaque = false;  // every pixel fully opaque: nothing drawn under it shows through
    // The part of the picture that has a pixel not wholly see-through; empty when not known
    // (the whole picture counts then).
    PixelBox visible;

    bool Loaded() const { return texture != nullptr; }
    ImTextureID Id() const { return texture ? texture->uiTexture : nullptr; }
};

// Loads one picture file into a sprite; an empty sprite when it does not load.
using SpriteLoader = std::function<Sprite(const std::filesystem::path&)>;

// Told the sentence that names a picture file that is there and was refused (too big, no
// PNG, damaged): "title.png: the picture is 0 pixels wide". A picture that isn't there at
// all is no news: much of the art is optional, and the callers fall back.
using PictureRefused = std::function<void(const std::string& sentence)>;

// Decodes a picture file of the game's art as LoadImage does, telling `refused` (when set)
// of a file that is there and can't be used.
bool DecodeArtFile(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& pixels,
                   const PictureRefused& refused);

// A loader that makes textures on the device; a refused picture is told to `refused` and
// gives an empty sprite (the caller falls back).
SpriteLoader DeviceSpriteLoader(vesk::gpu::Device* device, PictureRefused refused = {});

// Whether every pixel of RGBA pixels has the full alpha; stops at the first that hasn't.
bool AllOpaque(const std::vector<std::uint8_t>& pixels);

// The smallest box holding every pixel of the width x height RGBA pixels whose alpha isn't 0;
// empty when there is none.
PixelBox VisiblePart(int width, int height, const std::vector<std::uint8_t>& pixels);

// A sprite from RGBA pixels already decoded (width x height x 4 bytes, rows top to bottom),
// made on the device, opaque when AllOpaque says so (or as `opaque` says, when the caller
// has looked already); an empty sprite without a device or when the device refuses.
Sprite DeviceSprite(vesk::gpu::Device* device, int width, int height, const std::vector<std::uint8_t>& pixels,
                    std::optional<bool> opaque = std::nullopt);

}  // namespace qz
