// Copies on the Vulkan device given regions larger than their textures.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gpu/tests/log_file.h"
#include "engine/gpu/tests/vulkan_fixture.h"

namespace vesk::gpu {
namespace {

using testing::CountMessagesStartingWith;
using VulkanCopies = testing::VulkanDeviceTest;

// A region copy names its size; a size beyond either texture would make the chip read or
// write outside the images, so such a copy is not made at all.
TEST_F(VulkanCopies, RegionCopiesBeyondEitherTextureAreNotMade) {
    setenv("VESK_VULKAN_VALIDATION", "1", 1);
    Start();
    struct Case {
        const char* name;
        int32_t sourceSide, destinationSide, width, height;
        bool copied;
    };
    const Case cases[] = {
        {"within both", 16, 16, 8, 4, true},
        {"the whole of the smaller source", 8, 16, 8, 8, true},
        {"wider than the source", 8, 16, 16, 1, false},
        {"taller than the source", 8, 16, 1, 9, false},
        {"wider than the destination", 16, 8, 9, 1, false},
        {"taller than the destination", 16, 8, 1, 16, false},
    };
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureRef source = SquareTarget(c.sourceSide);
        TextureRef destination = SquareTarget(c.destinationSide);
        ASSERT_TRUE(source && destination);
        device_->ClearColor(source, red);
        device_->ClearColor(destination, blue);
        device_->CopyTextureRegion(destination, source, c.width, c.height);
        std::vector<uint8_t> texels;
        ASSERT_TRUE(device_->ReadPixels(destination, c.destinationSide, c.destinationSide, texels));
        const uint8_t corner[4] = {texels[0], texels[1], texels[2], texels[3]};
        const uint8_t want[4] = {0, 0, 255, 255};
        const uint8_t copied[4] = {255, 0, 0, 255};
        EXPECT_EQ(std::memcmp(corner, c.copied ? copied : want, 4), 0)
            << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
    }
    device_->Flush();
    EXPECT_FALSE(device_->IsLost());
    EXPECT_EQ(CountMessagesStartingWith("validation ERROR"), 0);
}

// A texture made with its texels holds them exactly, whatever the pitch of the rows given.
// A software chip takes them straight into the image's own memory (a linear image the
// processor writes), a chip of its own through a staging buffer; either way the chip's
// validation finds nothing wrong.
TEST_F(VulkanCopies, ATextureMadeWithItsTexelsHoldsThemWhateverTheirPitch) {
    setenv("VESK_VULKAN_VALIDATION", "1", 1);
    Start();
    constexpr int32_t kWidth = 5, kHeight = 3;
    for (const uint32_t pitch : {uint32_t(kWidth * 4), uint32_t(kWidth * 4 + 12)}) {
        SCOPED_TRACE(pitch);
        std::vector<uint8_t> given(std::size_t(pitch) * kHeight, 0xEE);
        std::vector<uint8_t> want;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth * 4; ++x) {
                given[std::size_t(y) * pitch + std::size_t(x)] = uint8_t(y * 40 + x);
                want.push_back(uint8_t(y * 40 + x));
            }
        }
        TextureDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        TextureRef texture = device_->CreateTexture(desc, given.data(), pitch);
        ASSERT_TRUE(texture);
        device_->BeginFrame(testing::kBlue);
        std::vector<uint8_t> texels;
        ASSERT_TRUE(device_->ReadPixels(texture, kWidth, kHeight, texels));
        device_->Present(true);
        EXPECT_EQ(texels, want);
    }
    device_.reset();
    unsetenv("VESK_VULKAN_VALIDATION");
    EXPECT_EQ(CountMessagesStartingWith("validation ERROR"), 0);
}

}  // namespace
}  // namespace vesk::gpu
