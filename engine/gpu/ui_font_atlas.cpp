#include "engine/gpu/ui_font_atlas.h"

#include <cstring>

namespace vesk::gpu {

bool UploadFontAtlas(Device& device, UiTextureData& font) {
    ImGuiIO& io = ImGui::GetIO();
    font = UiTextureData{};
    int width = 0;
    int height = 0;
    if (io.Fonts->TexPixelsUseColors) {
        unsigned char* atlas = nullptr;
        io.Fonts->GetTexDataAsRGBA32(&atlas, &width, &height);
        font.pixels.assign(atlas, atlas + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    } else {
        // The glyphs' coverage in white, as the library's own four-byte atlas has it, written
        // straight from its one-byte atlas: the four-byte copy the library would keep is
        // never made.
        unsigned char* coverage = nullptr;
        io.Fonts->GetTexDataAsAlpha8(&coverage, &width, &height);
        const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
        font.pixels.resize(texels * 4);
        uint8_t* texel = font.pixels.data();
        for (size_t i = 0; i < texels; ++i, texel += 4) {
            const ImU32 colour = IM_COL32(255, 255, 255, coverage[i]);
            std::memcpy(texel, &colour, sizeof colour);
        }
    }
    font.width = width;
    font.height = height;
    device.UpdateUiTexture(font);
    io.Fonts->SetTexID(font.texId);
    return font.texId != nullptr;
}

}  // namespace vesk::gpu
