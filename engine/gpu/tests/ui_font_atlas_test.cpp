// The font atlas made into a texture: the glyphs' coverage in white, byte for byte what the
// interface library's own four-byte atlas holds.
#include "engine/gpu/ui_font_atlas.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/tests/recording_device.h"

namespace vesk::gpu {
namespace {

TEST(FontAtlasUpload, TheTextureHoldsTheGlyphsInWhiteAsTheLibrarysOwnAtlas) {
    ImGui::CreateContext();
    ImGui::GetIO().Fonts->AddFontDefault();
    const auto journal = std::make_shared<std::vector<std::string>>();
    testing::RecordingDevice device(journal, "Vulkan", Api::Vulkan, true);
    UiTextureData font;
    UploadFontAtlas(device, font);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "Vulkan UpdateUiTexture"), 1);
    unsigned char* rgba = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&rgba, &width, &height);
    ASSERT_GT(width, 0);
    EXPECT_EQ(font.width, width);
    EXPECT_EQ(font.height, height);
    ASSERT_EQ(font.pixels.size(), std::size_t(width) * std::size_t(height) * 4);
    EXPECT_TRUE(std::equal(font.pixels.begin(), font.pixels.end(), rgba));
    // Some glyph is there: not every texel is see-through.
    bool covered = false;
    for (std::size_t alpha = 3; alpha < font.pixels.size(); alpha += 4) covered = covered || font.pixels[alpha] != 0;
    EXPECT_TRUE(covered);
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vesk::gpu
