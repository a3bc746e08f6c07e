// Large blocks are marked for large pages (the "hg" flag of their mapping in /proc/self/smaps)
// and keep their bytes; small ones and nothing at all are left alone.
#include "engine/foundation/large_pages.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The flags of the mapping holding the address, as /proc/self/smaps gives them ("rd wr mr ...").
std::string FlagsAt(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8) + " ";
        }
    }
    return {};
}

TEST(LargePages, OnlyLargeBlocksAreMarkedAndKeepTheirBytes) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no large pages here";
    AskForLargePages(nullptr, std::size_t(8) << 20);  // nothing to mark

    std::vector<std::uint8_t> large(std::size_t(8) << 20, 7);
    std::vector<std::uint8_t> small(std::size_t(1) << 20, 9);
    AskForLargePages(large.data(), large.size());
    AskForLargePages(small.data(), small.size());
    EXPECT_NE(FlagsAt(large.data() + large.size() / 2).find(" hg "), std::string::npos);
    EXPECT_EQ(FlagsAt(small.data() + small.size() / 2).find(" hg "), std::string::npos);
    EXPECT_EQ(large.front(), 7);
    EXPECT_EQ(large.back(), 7);
    EXPECT_EQ(small[12345], 9);
}

}  // namespace
}  // namespace vesk
