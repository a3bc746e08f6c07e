/*
 * Checks where the engine takes a game's identity from and how it reads environment variables. The
 * identity comes through the global function pointer productInfoProvider: while it is null the
 * built-in defaults hold, and once a test installs a provider, ProductInfo::Current() and
 * UpdateFromVariable() answer from that test's data. The GetEnv tests change the real process
 * environment and capture stderr, so they use variable names of their own and remove them
 * afterwards.
 */
#include "engine/foundation/product_info.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ProductInfoTest, WithoutAProviderTheEngineDefaultsHold) {
    ASSERT_EQ(productInfoProvider, nullptr);
    const ProductInfo& info = ProductInfo::Current();
    EXPECT_STREQ(info.id, "game");
    EXPECT_STREQ(info.title, "Game");
    EXPECT_STREQ(info.version, "0.0.0");
    EXPECT_EQ(std::u16string(info.folderName), u"VESK Game");
    EXPECT_EQ(info.olderFolderName, nullptr);
    EXPECT_STREQ(info.code, "GAME");
    EXPECT_STREQ(info.serverId, "vesk-game");
    EXPECT_EQ(info.series, nullptr);
    EXPECT_EQ(info.assetsIdentifiedByGameFile, 1);
    EXPECT_EQ(info.hasGameClock, 1);
    EXPECT_EQ(info.aiPort, 0);
    EXPECT_EQ(UpdateFromVariable(), "GAME_UPDATE_FROM");
}

// Installs a provider for one test and takes it away again.
class ProviderTest : public ::testing::Test {
protected:
    // Static because productInfoProvider takes a plain function, which has no fixture object to
    // read from. The data therefore outlives each test, and SetUp() must start again from the
    // defaults, or a port set in one test would still be there in the next.
    static inline ProductInfo info;
    static const ProductInfo& Provide() { return info; }
    void SetUp() override {
        info = ProductInfo::Defaults();
        info.id = "orb";
        info.code = "ORB";
        productInfoProvider = &Provide;
    }
    void TearDown() override { productInfoProvider = nullptr; }
};

TEST_F(ProviderTest, CurrentAsksTheProviderEveryTime) {
    EXPECT_STREQ(ProductInfo::Current().id, "orb");
    info.aiPort = 7312;
    EXPECT_EQ(ProductInfo::Current().aiPort, 7312);
}

TEST_F(ProviderTest, UpdateSourceVariableTakesTheSeriesPrefixOnlyWhenGiven) {
    struct Case {
        const char* name;
        const char* seriesPrefix;  // nullptr: the game has no series
        const char* expected;
    };
    const Case cases[] = {
        {"no series", nullptr, "ORB_UPDATE_FROM"},
        {"series with an empty prefix", "", "ORB_UPDATE_FROM"},
        {"series with a prefix", "RUDA", "RUDA_UPDATE_FROM"},
    };
    for (const Case& c : cases) {
        SeriesInfo series{"Series", u"Series", "https://example.org/", c.seriesPrefix};
        // info keeps the address of a local that ends with this pass of the loop, so the pointer
        // is replaced on the next pass and cleared after the last.
        info.series = c.seriesPrefix ? &series : nullptr;
        EXPECT_EQ(UpdateFromVariable(), c.expected) << c.name;
    }
    info.series = nullptr;
}

// Each case uses variable names of its own, since the warning is given once per process.
struct EnvCase {
    const char* name;
    const char* newValue;  // nullptr: not set
    const char* oldValue;
    const char* expected;
    bool warns;
};

TEST(GetEnvTest, ReadsTheNewNameFirstAndTheOldNameWithAWarning) {
    const EnvCase cases[] = {
        {"neither set", nullptr, nullptr, nullptr, false},
        {"only the new name", "vulkan", nullptr, "vulkan", false},
        {"both set", "vulkan", "d3d12", "vulkan", false},
        {"new name set empty", "", "d3d12", "", false},
        {"only the old name", nullptr, "d3d12", "d3d12", true},
    };
    int index = 0;
    for (const EnvCase& c : cases) {
        // Both names carry the same number, and the second line moves it on: case 0 uses
        // VESK_TEST_ENV_0 and JX_TEST_ENV_0.
        const std::string newName = "VESK_TEST_ENV_" + std::to_string(index);
        const std::string oldName = "JX_TEST_ENV_" + std::to_string(index++);
        if (c.newValue) setenv(newName.c_str(), c.newValue, 1);
        if (c.oldValue) setenv(oldName.c_str(), c.oldValue, 1);
        ::testing::internal::CaptureStderr();
        const char* first = GetEnv(newName.c_str(), oldName.c_str());
        // Asked twice so that the captured text would show a repeated warning, while the value
        // must stay the same.
        const char* second = GetEnv(newName.c_str(), oldName.c_str());
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // A null result means that neither name is set. A new name set to nothing still wins over
        // the old one and gives an empty text, not null.
        if (c.expected) {
            ASSERT_NE(first, nullptr) << c.name;
            EXPECT_STREQ(first, c.expected) << c.name;
            EXPECT_STREQ(second, c.expected) << c.name;
        } else {
            EXPECT_EQ(first, nullptr) << c.name;
        }
        const std::string warning = c.warns ? oldName + " is now " + newName + " (the old name is read until VESK 1.0)\n" : "";
        EXPECT_EQ(printed, warning) << c.name;
        unsetenv(newName.c_str());
        unsetenv(oldName.c_str());
    }
}

TEST(GetEnvTest, WithoutAnOldNameOnlyTheNewNameIsRead) {
    setenv("VESK_TEST_ENV_ALONE", "1", 1);
    EXPECT_STREQ(GetEnv("VESK_TEST_ENV_ALONE"), "1");
    unsetenv("VESK_TEST_ENV_ALONE");
    EXPECT_EQ(GetEnv("VESK_TEST_ENV_ALONE"), nullptr);
}

TEST(GetEnvTest, ReadersOnManyThreadsWarnOnce) {
    // Set before the threads start and removed after they are joined, because changing the
    // environment while other threads read it is not thread-safe.
    setenv("JX_TEST_ENV_THREADS", "old", 1);
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&found] {
            for (int i = 0; i < 50; ++i) {
                const char* value = GetEnv("VESK_TEST_ENV_THREADS", "JX_TEST_ENV_THREADS");
                if (value && std::string(value) == "old") ++found;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    unsetenv("JX_TEST_ENV_THREADS");
    // 8 threads times 50 reads: no reader may miss the value while another is giving the warning.
    EXPECT_EQ(found, 400);
    EXPECT_EQ(printed, "JX_TEST_ENV_THREADS is now VESK_TEST_ENV_THREADS (the old name is read until VESK 1.0)\n");
}

}  // namespace
}  // namespace vesk
