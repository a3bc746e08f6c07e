#include "game/screens/sprite.h"

#include <string>

#include "engine/gpu/picture_texture.h"

namespace qz {

SpriteLoader DeviceSpriteLoader(vesk::gpu::Device* device) {
    return [device](const std::filesystem::path& path) {
        vesk::PictureTexture picture;
        std::string error;
        Sprite sprite;
        if (!vesk::LoadTexture(device, path, picture, error) || !picture.texture) return sprite;
        sprite.texture = picture.texture;
        sprite.width = picture.width;
        sprite.height = picture.height;
        return sprite;
    };
}

}  // namespace qz
