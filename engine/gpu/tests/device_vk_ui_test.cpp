// The interface renderer of the Vulkan device, drawing into an off-screen target that is
// read back and compared with what each blend must give.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>

#include "engine/gpu/tests/vulkan_fixture.h"
#include "engine/gpu/ui_font_atlas.h"

namespace vesk::gpu {
namespace {

class VulkanInterface : public testing::VulkanDeviceTest {
protected:
    void StartUi() {
        Start();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        ASSERT_TRUE(device_->InitUi());
        ASSERT_TRUE(UploadFontAtlas(*device_, font_));
        ASSERT_EQ(font_.status, UiTextureData::Status::Ok);
        io.DisplaySize = ImVec2(kSide, kSide);
        io.DeltaTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext()) {
            font_.texture.reset();
            if (device_) device_->ShutdownUi();
            ImGui::DestroyContext();
        }
        VulkanDeviceTest::TearDown();
    }

    // Draws the frame's draw lists over a grey off-screen target and reads it back.
    std::vector<uint8_t> DrawOverGrey() {
        ImGui::Render();
        TextureRef target = SquareTarget(kSide);
        const float grey[4] = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
        device_->SetRenderTarget(target, nullptr);
        device_->ClearColor(target, grey);
        device_->RenderUi(ImGui::GetDrawData());
        std::vector<uint8_t> texels;
        EXPECT_TRUE(device_->ReadPixels(target, kSide, kSide, texels));
        return texels;
    }

    // An orange picture pasted into the rectangle given.
    UiPaste OrangePaste(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        UiPaste picture;
        picture.source = SquareTarget(kSide);
        device_->ClearColor(picture.source, testing::kOrange);
        picture.x0 = x0;
        picture.y0 = y0;
        picture.x1 = x1;
        picture.y1 = y1;
        return picture;
    }

    static constexpr int kSide = 64;
    UiTextureData font_;
};

void ExpectNear(const std::vector<uint8_t>& texels, int x, int y, std::array<int, 4> want, int tolerance = 1) {
    ASSERT_EQ(texels.size(), 64u * 64u * 4u);
    const uint8_t* t = &texels[(static_cast<size_t>(y) * 64 + x) * 4];
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(t[c], want[c], tolerance) << "texel " << x << "," << y << " channel " << c;
}

TEST_F(VulkanInterface, TheBlendCallbackSwitchesTheDrawsThatFollowIt) {
    StartUi();
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImDrawCallback blend = device_->UiBlendCallback();
    ASSERT_TRUE(blend);
    struct Quad {
        uintptr_t mode;  // what the callback before it is given
        ImU32 colour;
        std::array<int, 4> over;  // over grey 128
    };
    const Quad quads[] = {
        {0, IM_COL32(255, 0, 0, 255), {255, 0, 0, 255}},
        {1, IM_COL32(100, 50, 0, 255), {228, 178, 128, 255}},  // additive: grey plus the colour
        {2, IM_COL32(128, 255, 0, 255), {64, 128, 0, 255}},  // multiply: grey times the colour
        {7, IM_COL32(0, 0, 255, 128), {64, 64, 191, 255}},   // anything else: alpha blending again
    };
    for (size_t i = 0; i < std::size(quads); ++i) {
        list->AddCallback(blend, reinterpret_cast<void*>(quads[i].mode));
        const float x = 16.0f * static_cast<float>(i);
        list->AddRectFilled(ImVec2(x, 0), ImVec2(x + 16, 64), quads[i].colour);
    }
    const std::vector<uint8_t> texels = DrawOverGrey();
    for (size_t i = 0; i < std::size(quads); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(texels, static_cast<int>(16 * i + 8), 32, quads[i].over);
    }
    EXPECT_FALSE(device_->IsLost());
}

// A paste puts a picture drawn before into the target between two draws: its rectangle
// only, over what was drawn before it, and the draws after it blend over it as usual.
TEST_F(VulkanInterface, APasteCopiesItsRectangleBetweenTheDrawsAroundIt) {
    StartUi();
    const ImDrawCallback paste = device_->UiPasteCallback();
    ASSERT_TRUE(paste);
    UiPaste picture = OrangePaste(16, 16, 48, 40);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddRectFilled(ImVec2(0, 0), ImVec2(64, 64), IM_COL32(255, 0, 0, 255));
    list->AddCallback(paste, &picture);
    list->AddRectFilled(ImVec2(24, 24), ImVec2(64, 64), IM_COL32(0, 0, 255, 128));
    const std::vector<uint8_t> texels = DrawOverGrey();
    ExpectNear(texels, 8, 8, {255, 0, 0, 255});       // drawn before, outside the paste
    ExpectNear(texels, 16, 16, {255, 128, 0, 255});   // the paste's first pixel
    ExpectNear(texels, 47, 20, {255, 128, 0, 255});   // its last column
    ExpectNear(texels, 48, 20, {255, 0, 0, 255});     // past it
    ExpectNear(texels, 32, 32, {127, 64, 128, 255});  // blended over the paste afterwards
    ExpectNear(texels, 32, 48, {127, 0, 128, 255});   // and over what was there before it
    EXPECT_FALSE(device_->IsLost());
}

// A paste that nothing drawn before it reaches into is made first, into a target that holds
// only its pending clear, which then clears the pixels around it alone; the picture is the
// same as when each part is drawn in its turn.
TEST_F(VulkanInterface, APasteNothingBeforeReachesIntoSparesTheClearItsPixels) {
    setenv("VESK_VULKAN_VALIDATION", "1", 1);
    StartUi();
    unsetenv("VESK_VULKAN_VALIDATION");
    const ImDrawCallback paste = device_->UiPasteCallback();
    ASSERT_TRUE(paste);
    UiPaste picture = OrangePaste(8, 8, 56, 48);
    const uint64_t whole = kSide * kSide, around = whole - 48 * 40;
    const struct {
        const char* name;
        ImVec2 before0, before1;  // a red rectangle drawn before the paste, clipped to itself
        uint64_t cleared;
        std::array<int, 4> at4x4, at12x12;  // outside the paste, and inside it near its corner
    } cases[] = {
        {"drawn before, around the paste", {0, 0}, {8, 64}, around, {255, 0, 0, 255}, {255, 128, 0, 255}},
        {"drawn before, ending on its edge", {0, 0}, {64, 8}, around, {255, 0, 0, 255}, {255, 128, 0, 255}},
        {"drawn before, reaching into it", {0, 0}, {16, 16}, whole, {255, 0, 0, 255}, {255, 128, 0, 255}},
        {"nothing drawn before", {0, 0}, {0, 0}, around, {128, 128, 128, 255}, {255, 128, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        if (c.before1.x > c.before0.x) {
            list->PushClipRect(c.before0, c.before1);
            list->AddRectFilled(c.before0, c.before1, IM_COL32(255, 0, 0, 255));
            list->PopClipRect();
        }
        list->AddCallback(paste, &picture);
        list->AddRectFilled(ImVec2(32, 32), ImVec2(64, 64), IM_COL32(0, 0, 255, 128));
        const uint64_t clearedBefore = device_->ColourPixelsCleared();
        const std::vector<uint8_t> texels = DrawOverGrey();
        EXPECT_EQ(device_->ColourPixelsCleared() - clearedBefore, c.cleared);
        ExpectNear(texels, 4, 4, c.at4x4);
        ExpectNear(texels, 12, 12, c.at12x12);
        ExpectNear(texels, 55, 20, {255, 128, 0, 255});   // the paste's last column
        ExpectNear(texels, 20, 47, {255, 128, 0, 255});   // and its last row
        ExpectNear(texels, 56, 20, {128, 128, 128, 255});  // the clear, past its last column
        ExpectNear(texels, 20, 48, {128, 128, 128, 255});  // and below its last row
        ExpectNear(texels, 40, 40, {127, 64, 128, 255});   // blended over the paste afterwards
        ExpectNear(texels, 60, 60, {64, 64, 191, 255});    // and over the clear
    }
    EXPECT_EQ(testing::CountMessagesStartingWith("validation ERROR"), 0);
    EXPECT_FALSE(device_->IsLost());
}

TEST_F(VulkanInterface, ClipRectanglesAndPicturesReachTheTarget) {
    StartUi();
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};  // red, green, blue, white
    UiTextureData picture;
    picture.width = 2;
    picture.height = 2;
    picture.pixels.assign(reinterpret_cast<const uint8_t*>(texels), reinterpret_cast<const uint8_t*>(texels) + 16);
    device_->UpdateUiTexture(picture);
    ASSERT_TRUE(picture.texId);
    // The top right texel becomes black through an update of one texel.
    const uint32_t black = 0xFF000000u;
    std::memcpy(&picture.pixels[4], &black, 4);
    picture.update = TextureRegion{1, 0, 1, 1};
    picture.status = UiTextureData::Status::WantUpdates;
    device_->UpdateUiTexture(picture);
    EXPECT_EQ(picture.status, UiTextureData::Status::Ok);

    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->PushClipRect(ImVec2(0, 0), ImVec2(32, 64));
    list->AddImage(picture.texId, ImVec2(0, 0), ImVec2(64, 64));
    list->PopClipRect();
    const std::vector<uint8_t> out = DrawOverGrey();
    // Texel centres fall on the centres of pixels 15 and 47, where filtering takes one texel
    // (give or take the filter's precision on a software chip).
    const int filter = 6;
    ExpectNear(out, 15, 15, {255, 0, 0, 255}, filter);
    ExpectNear(out, 15, 47, {0, 0, 255, 255}, filter);
    ExpectNear(out, 31, 15, {127, 0, 0, 255}, filter);  // half way to the black texel
    ExpectNear(out, 47, 47, {128, 128, 128, 255});   // outside the clip rectangle: untouched
    picture.status = UiTextureData::Status::WantDestroy;
    device_->UpdateUiTexture(picture);
    EXPECT_FALSE(picture.texture);
    EXPECT_FALSE(picture.texId);
}

// The interface may be drawn into targets that share a format but differ in their sample
// count or their depth target; each gets the interface pipelines made for it.
TEST_F(VulkanInterface, TargetsOfOneFormatWithOtherSamplesOrDepthGetTheirOwnPipelines) {
    setenv("VESK_VULKAN_VALIDATION", "1", 1);
    StartUi();
    unsetenv("VESK_VULKAN_VALIDATION");
    const int samples = device_->SupportedSamples(4);
    auto texture = [&](Format format, int32_t count) {
        TextureDesc desc;
        desc.width = kSide;
        desc.height = kSide;
        desc.format = format;
        desc.samples = count;
        desc.renderTarget = true;
        desc.sampled = count == 1;
        return device_->CreateTexture(desc, nullptr, 0);
    };
    struct Target {
        const char* name;
        TextureRef colour, depth;
    };
    const Target targets[] = {
        {"one sample", texture(Format::RGBA8, 1), nullptr},
        {"several samples", texture(Format::RGBA8, samples), nullptr},
        {"with a depth target", texture(Format::RGBA8, 1), texture(Format::Depth32F, 1)},
    };
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(t.colour);
        ImGui::NewFrame();
        ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(32, 32), IM_COL32(255, 0, 0, 255));
        ImGui::Render();
        device_->SetRenderTarget(t.colour, t.depth);
        device_->ClearColor(t.colour, grey);
        device_->RenderUi(ImGui::GetDrawData());
        device_->Flush();
        EXPECT_EQ(testing::CountMessagesStartingWith("validation ERROR"), 0);
    }
    EXPECT_FALSE(device_->IsLost());
}

}  // namespace
}  // namespace vesk::gpu
