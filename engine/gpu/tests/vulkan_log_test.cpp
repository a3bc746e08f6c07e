/*
 * Checks the Vulkan log helpers in two ways: the functions that return text are run against tables
 * of inputs, and the logging calls are judged by what they leave in the log. The log cases write
 * through VulkanLog or VulkanDebugCallback and read the result back, as whole lines where the time
 * stamp matters and as bare messages where it doesn't. Their fixture sets the log folder first,
 * because both cases assert exact line counts.
 */
#include "engine/gpu/vulkan/vulkan_log.h"

#include <gtest/gtest.h>

#include "engine/foundation/regex.h"

#include "engine/gpu/tests/log_file.h"

namespace vesk::gpu {
namespace {

TEST(VulkanResultName, NamesTheResultsMessagesShow) {
    // The last three rows pin the fallback text. The sign is part of the code: 1000001003 has a
    // name, while -1000001003 falls through to "an error".
    const std::pair<int, const char*> table[] = {
        {0, "VK_SUCCESS"},
        {1, "VK_NOT_READY"},
        {2, "VK_TIMEOUT"},
        {1000001003, "VK_SUBOPTIMAL_KHR"},
        {-1, "VK_ERROR_OUT_OF_HOST_MEMORY"},
        {-2, "VK_ERROR_OUT_OF_DEVICE_MEMORY"},
        {-3, "VK_ERROR_INITIALIZATION_FAILED"},
        {-4, "VK_ERROR_DEVICE_LOST"},
        {-1000000000, "VK_ERROR_SURFACE_LOST_KHR"},
        {-1000001004, "VK_ERROR_OUT_OF_DATE_KHR"},
        {-1000255000, "VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT"},
        {3, "an error"},
        {-7, "an error"},
        {-1000001003, "an error"},
    };
    for (auto [code, name] : table) EXPECT_STREQ(VulkanResultName(static_cast<VkResult>(code)), name) << code;
}

TEST(VulkanVersionText, ShowsMajorAndMinorOnly) {
    const std::pair<uint32_t, const char*> table[] = {
        {VK_MAKE_API_VERSION(0, 1, 3, 250), "1.3"},
        {VK_MAKE_API_VERSION(0, 1, 2, 0), "1.2"},
        {VK_MAKE_API_VERSION(0, 1, 0, 0), "1.0"},
        {VK_MAKE_API_VERSION(0, 127, 1023, 4095), "127.1023"},
        {0, "0.0"},
        // The variant bits above the major number are not part of it.
        {VK_MAKE_API_VERSION(3, 1, 3, 0), "1.3"},
    };
    for (auto [version, text] : table) EXPECT_EQ(VulkanVersionText(version), text) << version;
}

class VulkanLogFile : public ::testing::Test {
protected:
    // Has to run before the first line is logged: lines from elsewhere in the same log would upset
    // the counts and the fixed indices used below.
    void SetUp() override { testing::UsePrivateLogFolder(); }
};

TEST_F(VulkanLogFile, LinesCarryRightAlignedSecondsAndNoDate) {
    VulkanLog("first %d", 1);
    VulkanLog("second %s", "line");
    const std::vector<std::string> lines = testing::LogLines();
    ASSERT_EQ(lines.size(), 2u);
    // Opening the log file counts from the first line, so the first stamp is small; how small
    // depends on how busy the machine is, so only its form is checked.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"( {3}\d\.\d{3}  first 1)"))) << lines[0];
    // The pattern is three spaces, one digit, a point, three digits, two spaces and the message,
    // so a stamp of ten seconds or more would not match.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"( {3}\d\.\d{3}  second line)"))) << lines[1];
}

TEST_F(VulkanLogFile, ValidationMessagesStopAfterThe300th) {
    VkDebugUtilsMessengerCallbackDataEXT data{};
    data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
    data.pMessage = "bad thing";
    EXPECT_EQ(VulkanDebugCallback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, 0, &data, nullptr), VK_FALSE);
    // Null callback data must still give a line, with "?" for the text, and it counts towards the
    // limit like the others.
    EXPECT_EQ(VulkanDebugCallback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, 0, nullptr, nullptr), VK_FALSE);
    // Starts at 2 for the two calls above, so 305 messages are sent in all. The first 300 are
    // logged, one closing line follows and the last five leave nothing, which makes the 301 lines
    // expected below.
    for (int i = 2; i < 305; ++i) {
        VulkanDebugCallback(VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, 0, &data, nullptr);
    }
    const std::vector<std::string> messages = testing::LogMessages();
    ASSERT_EQ(messages.size(), 301u);
    EXPECT_EQ(messages[0], "validation ERROR: bad thing");
    EXPECT_EQ(messages[1], "validation warning: ?");
    EXPECT_EQ(messages[299], "validation warning: bad thing");
    EXPECT_EQ(messages[300], "(no more validation messages)");
}

}  // namespace
}  // namespace vesk::gpu
