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
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height) * 4) return {};
    const auto seen = [&](int x, int y) { return pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] != 0; };
    const auto rowSeen = [&](int y) {
        for (int x = 0; x < width; ++x) {
            if (seen(x, y)) return true;
        }
        return false;
    };
    // The first and the last rows that show anything; then, between them, each row is looked
    // at only outside the columns already known to show something. A picture's see-through
    // margins are so read about once, not every pixel of it (a large logo's every pixel,
    // a byte at a time, held up the first frame).
    int y0 = 0;
    while (y0 < height && !rowSeen(y0)) ++y0;
    if (y0 == height) return {};
    int y1 = height;
    while (!rowSeen(y1 - 1)) --y1;
    int x0 = width, x1 = 0;
    for (int y = y0; y < y1; ++y) {
        int left = 0;
        while (left < x0 && !seen(left, y)) ++left;
        x0 = left;
        int right = width;
        while (right > x1 && !seen(right - 1, y)) --right;
        x1 = right;
    }
    return PixelBox{x0, y0, x1, y1};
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
