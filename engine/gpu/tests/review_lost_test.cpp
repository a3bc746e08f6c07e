// The Vulkan device's lost state when two threads or a hung chip are involved.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/gpu/tests/log_file.h"
#include "engine/gpu/tests/vulkan_fixture.h"

namespace vesk::gpu {
namespace {

using testing::CountMessagesStartingWith;
using VulkanLost = testing::VulkanDeviceTest;

// The render thread and the main thread may both find the chip hung at the same moment.
// Whichever gives up first is the one the player reads about; the other changes nothing.
TEST(VulkanGiveUp, TwoThreadsGivingUpAtOnceKeepTheFirstReasonAndLogOnce) {
    testing::UsePrivateLogFolder();
    constexpr int kRounds = 150;
    for (int round = 0; round < kRounds; ++round) {
        DeviceVk device;
        std::atomic<int> ready{0};
        bool wasLost[2] = {};
        const std::string reasons[2] = {"render thread " + std::to_string(round), "main thread " + std::to_string(round)};
        auto giveUp = [&](int who) {
            ++ready;
            while (ready.load() < 2) {
            }
            wasLost[who] = device.GiveUp(reasons[who]);
        };
        std::thread other(giveUp, 1);
        giveUp(0);
        other.join();
        ASSERT_NE(wasLost[0], wasLost[1]) << "exactly one of them gives up first, round " << round;
        std::string reason;
        ASSERT_TRUE(device.IsLost(&reason));
        EXPECT_EQ(reason, reasons[wasLost[0] ? 1 : 0]) << "round " << round;
    }
    EXPECT_EQ(CountMessagesStartingWith("GIVING UP: "), kRounds);
}

// When the chip stops answering while ReadPixels waits for its copy, the copy may still
// be writing into the read-back buffer: that buffer goes to the release queue instead of
// being destroyed under the chip's feet.
TEST_F(VulkanLost, AReadBackWhoseWaitGaveUpLeavesItsBufferToTheReleaseQueue) {
    Start();
    TextureRef texture = SquareTarget(8);
    ASSERT_TRUE(texture);
    device_->Flush();
    InjectFaults();
    faults_.holdSubmissions = true;
    faults_.waitNeverEnds = true;
    const size_t before = device_->PendingReleases();
    std::vector<uint8_t> texels = {7};
    EXPECT_FALSE(device_->ReadPixels(texture, 8, 8, texels));
    EXPECT_EQ(texels, std::vector<uint8_t>{7});
    EXPECT_TRUE(device_->IsLost());
    EXPECT_EQ(device_->PendingReleases(), before + 1);
}

// With stepping on, the wait after a submission may fail after the submission was made:
// the staging memory and the upload commands it carried are the chip's until it has passed
// that submission, so they go to the release queue like those of any other submission.
TEST_F(VulkanLost, AFailedStepKeepsTheUploadsItCarriedForTheChip) {
    setenv("VESK_VULKAN_STEP", "1", 1);
    Start();
    Frame();
    unsetenv("VESK_VULKAN_STEP");
    if (CountMessagesStartingWith("  step: ") == 0) GTEST_SKIP() << "stepping is read once per process";
    // A buffer's first contents go to the chip through a staging buffer. (A software chip's
    // textures take their texels straight into their own memory, with nothing staged.)
    const std::vector<uint8_t> vertices(256, 0x33);
    BufferRef buffer = device_->CreateBuffer(BufferKind::Vertex, vertices.size(), vertices.data(), false);
    ASSERT_TRUE(buffer);
    InjectFaults();
    faults_.holdSubmissions = true;  // the chip has finished nothing it was sent
    device_->WaitCalls().waitIdle = [](VkQueue) { return VK_ERROR_DEVICE_LOST; };
    const size_t before = device_->PendingReleases();
    device_->Flush();
    EXPECT_EQ(LostReason(),
              "the chip stopped on submit " + std::to_string(device_->LastSubmit()) + ": VK_ERROR_DEVICE_LOST");
    EXPECT_EQ(device_->PendingReleases(), before + 1);
}

// A device given up on still has work in the chip's hands when the chip did not really
// stop (a time-out, a failed wait): its shut-down lets that work finish, for a moment at
// most, before it destroys what the work uses.
TEST_F(VulkanLost, ShuttingDownALostDeviceLetsTheChipFinishWhatItWasSent) {
    setenv("VESK_VULKAN_VALIDATION", "1", 1);
    Start();
    TextureRef texture = SquareTarget(256);
    ASSERT_TRUE(texture);
    Frame();
    InjectFaults();
    faults_.holdSubmissions = true;
    faults_.waitNeverEnds = true;
    std::vector<uint8_t> texels;
    EXPECT_FALSE(device_->ReadPixels(texture, 256, 256, texels));
    ASSERT_TRUE(device_->IsLost());
    texture.reset();
    device_.reset();
    unsetenv("VESK_VULKAN_VALIDATION");
    EXPECT_EQ(CountMessagesStartingWith("validation ERROR"), 0);
}

// Giving up in the middle of a frame or a flush leaves the command buffers that were sent
// alone: nothing resets a command pool or a frame's descriptor pools under the chip.
TEST_F(VulkanLost, GivingUpDuringAFrameOrAFlushResetsNothingTheChipHolds) {
    setenv("VESK_VULKAN_VALIDATION", "1", 1);
    const std::pair<const char*, bool> cases[] = {{"a frame", true}, {"a flush", false}};
    for (auto [name, frame] : cases) {
        SCOPED_TRACE(name);
        faults_ = testing::Faults{};
        Start();
        for (int i = 0; i < 3; ++i) Frame();
        InjectFaults();
        faults_.holdSubmissions = true;
        faults_.waitNeverEnds = true;
        const int errors = CountMessagesStartingWith("validation ERROR");
        if (frame) {
            Frame();
        } else {
            device_->Flush();
        }
        ASSERT_TRUE(device_->IsLost());
        EXPECT_EQ(CountMessagesStartingWith("validation ERROR"), errors);
        device_.reset();
    }
    unsetenv("VESK_VULKAN_VALIDATION");
}

}  // namespace
}  // namespace vesk::gpu
