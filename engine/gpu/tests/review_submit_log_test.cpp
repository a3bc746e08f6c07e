// How many submissions the Vulkan device logs after a re-creation of its swap chain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gpu/tests/log_file.h"
#include "engine/gpu/tests/vulkan_fixture.h"

namespace vesk::gpu {
namespace {

using VulkanSubmitLog = testing::VulkanDeviceTest;

// The numbers of the logged submissions, in order.
std::vector<uint64_t> LoggedSubmits() {
    std::vector<uint64_t> numbers;
    for (const std::string& m : testing::LogMessages()) {
        if (m.rfind("submit ", 0) == 0) numbers.push_back(std::strtoull(m.c_str() + 7, nullptr, 10));
    }
    return numbers;
}

// The first 12 submissions are logged, and 12 from each re-creation of the window's
// pictures on, whether or not that falls among the first 12.
TEST_F(VulkanSubmitLog, TwelveSubmissionsFromEachRecreationOnAreLogged) {
    struct Case {
        const char* name;
        int framesBefore;       // frames presented before the window changes size
        uint64_t lastLogged;    // the number of the last submission logged
    };
    const Case cases[] = {
        // Frames 1 and 2 are submits 1 and 2; the re-creation submits 3, so 3 to 14 are its 12.
        {"a re-creation among the first 12", 2, 14},
        // Frames 1 to 20, then the re-creation's own submission 21 and the 11 after it.
        {"a re-creation after the first 12", 20, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        const size_t before = LoggedSubmits().size();
        for (int i = 0; i < c.framesBefore; ++i) Frame();
        device_->Resize(device_->Width() + 16, device_->Height() + 8);
        for (int i = 0; i < 30; ++i) Frame();
        const std::vector<uint64_t> all = LoggedSubmits();
        const std::vector<uint64_t> logged(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back(), c.lastLogged);
        device_.reset();
    }
}

}  // namespace
}  // namespace vesk::gpu
