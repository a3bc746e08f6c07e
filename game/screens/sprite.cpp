#include "game/screens/sprite.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/foundation/picture_file.h"
#include "engine/gpu/picture_texture.h"

namespace qz {

bool DecodeArtFile(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& pixels,
                   const PictureRefused& refused) {
    std::string error;
    if (vesk::LoadImage(path, width, height, pixels, error)) return true;
    if (refused && error != vesk::MissingPictureText(path)) refused(error);
    return false;
}

SpriteLoader DeviceSpriteLoader(vesk::gpu::Device* device, PictureRefused refused) {
    return [device, refused](const std::filesystem::path& path) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        if (!DecodeArtFile(path, width, height, pixels, refused)) return Sprite();
        return DeviceSprite(device, width, height, pixels);
    };
}

bool AllOpaque(const std::vector<std::uint8_t>& pixels) {
    // A block's bytes are ANDed together a lane each (the compiler makes that a few vector
    // instructions), and the alpha lanes are looked at once a block: a byte at a time this
    // took a sixth of the time a large picture takes to decode.
    constexpr std::size_t kLanes = 16;
    constexpr std::size_t kBlock = 64 * kLanes;
    std::size_t at = 0;
    for (; at + kBlock <= pixels.size(); at += kBlock) {
        std::uint8_t lanes[kLanes];
        std::fill(std::begin(lanes), std::end(lanes), std::uint8_t(255));
        for (std::size_t i = at; i < at + kBlock; i += kLanes) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) lanes[lane] &= pixels[i + lane];
        }
        for (std::size_t alpha = 3; alpha < kLanes; alpha += 4) {
            if (lanes[alpha] != 255) return false;
        }
    }
    for (std::size_t alpha = at + 3; alpha < pixels.size(); alpha += 4) {
        if (pixels[alpha] != 255) return false;
    }
    return true;
}

PixelBox VisiblePart(int width, int height, const std::vector<std::uint8_t>& pixels) {
    PixelBox box{width, height, 0, 0};
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height) * 4) return {};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &pixels[std::size_t(y) * std::size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    return box.Empty() ? PixelBox() : box;
}

Sprite DeviceSprite(vesk::gpu::Device* device, int width, int height, const std::vector<std::uint8_t>& pixels,
                    std::optional<bool> opaque) {
    vesk::PictureTexture picture;
    Sprite sprite;
    if (!vesk::MakePictureTexture(device, width, height, pixels, picture) || !picture.texture) return sprite;
    sprite.texture = picture.texture;
    sprite.width = picture.width;
    sprite.height = picture.height;
    sprite.opaque = opaque ? *opaque : AllOpaque(pixels);
    // A picture the device made smaller or larger has its own pixels: its part isn't known.
    // An opaque one is visible whole, which an empty box says without a look at its pixels.
    if (!sprite.opaque && picture.width == width && picture.height == height) {
        sprite.visible = VisiblePart(width, height, pixels);
    }
    return sprite;
}

}  // namespace qz
