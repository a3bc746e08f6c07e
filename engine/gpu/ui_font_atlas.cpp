#include "engine/gpu/ui_font_atlas.h"

namespace vesk::gpu {

bool UploadFontAtlas(Device& device, UiTextureData& font) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* atlas = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&atlas, &width, &height);
    font = UiTextureData{};
    font.width = width;
    font.height = height;
    font.pixels.assign(atlas, atlas + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    device.UpdateUiTexture(font);
    io.Fonts->SetTexID(font.texId);
    return font.texId != nullptr;
}

}  // namespace vesk::gpu
