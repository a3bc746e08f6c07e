/*
 * Acts on a texture's status: creates the device texture, writes a changed region or lets the
 * texture go, then sets the status to Ok. When creating or updating fails, the status stays as it
 * was, so a later call with the same texture tries again.
 */
#include "engine/gpu/ui_texture_request.h"

#include <algorithm>

namespace vesk::gpu {

void ApplyUiTextureRequest(Device& device, UiTextureData& texture) {
    switch (texture.status) {
        case UiTextureData::Status::WantCreate: {
            // Negative sizes are raised to 0 before the cast, which would otherwise turn them into
            // huge unsigned numbers; the product is taken in 64 bits.
            const uint64_t bytes = static_cast<uint64_t>(std::max(texture.width, 0)) *
                                   static_cast<uint64_t>(std::max(texture.height, 0)) * 4;
            if (texture.width < 1 || texture.height < 1 || texture.pixels.size() < bytes) return;
            TextureDesc desc;
            desc.width = texture.width;
            desc.height = texture.height;
            texture.texture =
                device.CreateTexture(desc, texture.pixels.data(), static_cast<uint32_t>(texture.width) * 4);
            // A failed creation leaves a null id and the request pending.
            texture.texId = texture.texture ? texture.texture->uiTexture : nullptr;
            if (texture.texture) texture.status = UiTextureData::Status::Ok;
            break;
        }
        case UiTextureData::Status::WantUpdates: {
            const TextureRegion& r = texture.update;
            // Byte offset of the region's first texel, at four bytes each: with a width of 256, x
            // 10 and y 2 give (2 * 256 + 10) * 4 = 2088.
            const uint64_t start = (static_cast<uint64_t>(std::max(r.y, 0)) * texture.width + std::max(r.x, 0)) * 4;
            const uint64_t bytes = static_cast<uint64_t>(std::max(texture.width, 0)) *
                                   static_cast<uint64_t>(std::max(texture.height, 0)) * 4;
            if (!texture.texture || texture.pixels.size() < bytes || start >= bytes) return;
            // The row pitch is that of the full texture, not of the region, since the source rows
            // lie inside the full picture.
            if (device.UpdateTexture(texture.texture, r, texture.pixels.data() + start,
                                     static_cast<uint32_t>(texture.width) * 4, 0)) {
                texture.status = UiTextureData::Status::Ok;
            }
            break;
        }
        case UiTextureData::Status::WantDestroy:
            texture.texture.reset();
            texture.texId = nullptr;
            texture.status = UiTextureData::Status::Ok;
            break;
        case UiTextureData::Status::Ok:
            break;
    }
}

}  // namespace vesk::gpu
