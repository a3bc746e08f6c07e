/*
 * Checks how AiAccess turns settings into a running listener: the access level, the token, the
 * port and the reported error. The tests change the shared Settings, call Apply, and then look at
 * the server's level, the listener and the error text. Saving is replaced by a counter, so a test
 * can also tell whether the settings were stored and whether that came before listening. Real
 * loopback ports are used, so the fixture picks a free one first.
 */
#include "engine/ai/ai_access.h"

#include <gtest/gtest.h>

#include "engine/ai/tests/loopback.h"
#include "engine/ai/tests/test_commands.h"

namespace vesk::mcp {
namespace {

using testing::Post;
using testing::RawClient;

// A port nobody listens on right now.
std::uint16_t FreePort() {
    // Port 0 lets the system pick a free port, and the number is read while the probe still holds
    // it. Nothing reserves it afterwards.
    HttpServer probe;
    std::string error;
    EXPECT_TRUE(probe.Start(0, "t", nullptr, error)) << error;
    return probe.Port();
}

class AiAccessTest : public ::testing::Test {
protected:
    testing::TestCommands commands;
    Server server{commands.registry};
    Settings settings;
    AiAccess access{settings, server};
    int saves = 0;
    bool listeningAtSave = false;

    void SetUp() override {
        settings.aiPort = FreePort();
        access.save = [this](const Settings&) {
            ++saves;
            // Noted inside the hook, because once Apply returns the listener is running and the
            // order can no longer be seen.
            listeningAtSave = access.listener.Running();
            return true;
        };
    }
};

TEST_F(AiAccessTest, OffStopsAndEachLevelIsOneBelowTheSetting) {
    settings.aiToken = std::string(48, 'c');
    for (int value = 1; value <= 4; ++value) {
        settings.aiAccess = value;
        access.Apply();
        // Setting 1 gives level 0 and setting 4 gives level 3; setting 0 is kept for off.
        EXPECT_EQ(server.level, value - 1);
        EXPECT_TRUE(access.listener.Running());
        EXPECT_EQ(access.Error(), "");
    }
    settings.aiAccess = 0;
    access.Apply();
    EXPECT_FALSE(access.listener.Running());
    EXPECT_EQ(access.Error(), "");
    EXPECT_EQ(saves, 0);
}

TEST_F(AiAccessTest, AShortTokenIsReplacedAndSavedBeforeListening) {
    struct Case {
        std::string stored;
        bool replaced;
    };
    // Only the length decides: 31 characters are too few, 32 are enough, and the last text has
    // exactly 32 without being hex.
    const Case cases[] = {{"", true}, {std::string(31, 'x'), true}, {std::string(32, 'x'), false}, {"not hex at all, but long enough!", false}};
    for (const Case& c : cases) {
        // A running listener keeps the token it started with, so it is stopped for the stored
        // token to count.
        access.listener.Stop();
        saves = 0;
        settings.aiAccess = 2;
        settings.aiToken = c.stored;
        access.Apply();
        EXPECT_TRUE(access.listener.Running());
        if (c.replaced) {
            EXPECT_EQ(settings.aiToken.size(), 48u);
            EXPECT_EQ(settings.aiToken.find_first_not_of("0123456789abcdef"), std::string::npos);
            EXPECT_EQ(saves, 1);
            EXPECT_FALSE(listeningAtSave);
        } else {
            EXPECT_EQ(settings.aiToken, c.stored);
            EXPECT_EQ(saves, 0);
        }
        RawClient client(access.listener.Port());
        EXPECT_TRUE(client.Send(Post(settings.aiToken, "{}")));  // queued with the token in use
    }
}

TEST_F(AiAccessTest, ApplyingAgainOnTheSamePortKeepsTheListenerAndItsConnections) {
    settings.aiAccess = 2;
    access.Apply();
    RawClient client(access.listener.Port());
    ASSERT_TRUE(client.Send(Post(settings.aiToken, R"({"method":"notifications/x"})")));
    ASSERT_TRUE(testing::Eventually([&] { return access.listener.QueuedCount() == 1; }));

    settings.aiAccess = 4;
    settings.aiToken = std::string(48, 'f');  // not taken by a running listener
    access.Apply();
    EXPECT_EQ(server.level, 3);
    // The request queued before the second Apply is still there to be pumped, and its open
    // connection gets the 202 of a notification.
    EXPECT_EQ(access.Pump(), 1u);
    testing::Response r;
    ASSERT_TRUE(client.Read(r));
    EXPECT_EQ(r.status, 202);
}

TEST_F(AiAccessTest, APortInUseLeavesAccessOffWithTheReason) {
    HttpServer other;
    std::string error;
    ASSERT_TRUE(other.Start(std::uint16_t(settings.aiPort), "x", nullptr, error));
    settings.aiAccess = 1;
    settings.aiToken = std::string(48, 'c');
    access.Apply();
    EXPECT_FALSE(access.listener.Running());
    EXPECT_EQ(access.Error(), "port " + std::to_string(settings.aiPort) +
                                  " is in use (another copy of the game, or another program). Choose another port.");
    // The next apply clears it once the port is free.
    other.Stop();
    access.Apply();
    EXPECT_TRUE(access.listener.Running());
    EXPECT_EQ(access.Error(), "");
}

TEST_F(AiAccessTest, NoTokenNoListener) {
    settings.aiAccess = 1;
    settings.aiToken = std::string(48, 'c');
    access.Apply();
    ASSERT_TRUE(access.listener.Running());
    settings.aiToken.clear();
    access.listener.Stop();
    // When no token can be made, Apply reports an error, leaves the token empty and saves nothing.
    access.makeToken = [](std::string&) { return false; };
    access.Apply();
    EXPECT_FALSE(access.listener.Running());
    EXPECT_FALSE(access.Error().empty());
    EXPECT_EQ(settings.aiToken, "");
    EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace vesk::mcp
