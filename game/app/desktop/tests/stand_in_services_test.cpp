// The game's friends side end to end against the player service's loopback stand-in: the
// player joins, adds a friend who accepts, reports a best score after a won level and
// sees it on the friends board; the picture pack arrives and is unpacked, its entries that
// would lead out of the pack left out.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/foundation/json.h"
#include "engine/foundation/user_folders.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/update/http.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/product_info.h"
#include "game/core/tests/fixtures.h"

extern char** environ;

namespace qz {
namespace {

namespace fs = std::filesystem;

// The stand-in, started on a free port and stopped at the end.
class PlayerService {
public:
    explicit PlayerService(const fs::path& folder) {
        const fs::path ready = folder / "address";
        const std::string script = std::string(VESK_SOURCE_DIR) + "/tools/player-service/player_service.py";
        std::vector<std::string> args = {"python3", script, "--ready", ready.string(), "--unsafe-entry"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (int i = 0; i < 200 && address.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string text;
            if (fs::exists(ready) && vesk::ReadLooseFile(ready, text)) address = text;
        }
    }
    ~PlayerService() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // A request as another player's game would make it.
    vesk::json::Value Call(const std::string& method, const std::string& path, const std::string& token,
                           const std::string& body) const {
        vesk::HttpOptions options;
        options.allowLocalHttp = true;
        options.timeout = 10;
        options.headers = "Content-Type: application/json\r\n";
        if (!token.empty()) options.headers += "Authorization: Bearer " + token + "\r\n";
        const vesk::HttpResult result = vesk::HttpPerform(method, address + path, body, options);
        vesk::json::Value value;
        vesk::json::Parse(result.body, value);
        return value;
    }
    std::string address;

private:
    pid_t pid_ = -1;
};

// Frames of the game until the test holds or ten seconds pass.
template <typename Test>
bool Until(App& app, Test test) {
    for (int i = 0; i < 1000; ++i) {
        app.FriendsStep();
        if (test() && app.friends.service.pending.load() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(StandInServices, JoinAddAFriendReportABestScoreAndSeeItOnTheBoard) {
    const fs::path home = vesk::testing::PrivateHome();
    RegisterGame();
    const fs::path scratch = vesk::testing::FreshFolder("player_service");
    PlayerService stand_in(scratch);
    ASSERT_FALSE(stand_in.address.empty()) << "the stand-in didn't start";
    ::setenv("VESK_FRIENDS_URL", stand_in.address.c_str(), 1);
    const fs::path friendsFolder = scratch / "friends";
    ::setenv("QZ_FRIENDS_DIR", friendsFolder.c_str(), 1);

    // Another player, who will be the friend.
    const vesk::json::Value other = stand_in.Call(
        "POST", "/v1/players", "",
        R"({"game":"rudarera","agree":true,"over13":true,"name":"Bo","initial":"C","avatar":2,"visibility":"public"})");
    const std::string otherToken = other.Find("token").AsString(), otherCode = other.Find("code").AsString();
    ASSERT_FALSE(otherToken.empty());

    {
        App app;
        for (int n = 1; n <= 3; ++n) {
            Level level = fixture::MakeLevel(fixture::kZigzag);
            level.number = n;
            level.id = "level00" + std::to_string(n);
            app.levels.push_back(level);
        }
        app.StartFriends();
        ASSERT_TRUE(app.friends.service.HasClient());

        // The picture pack came and was unpacked; what would have left the pack did not.
        ASSERT_TRUE(Until(app, [&] { return !app.friends.pictures.empty(); }));
        EXPECT_EQ(app.friends.pictures.size(), 12u);
        EXPECT_TRUE(fs::is_regular_file(app.friends.AvatarFolder() / "avatars" / "1.png"));
        EXPECT_FALSE(fs::exists(friendsFolder / "outside.txt"));
        EXPECT_FALSE(fs::exists(scratch / "also-outside.txt"));
        EXPECT_FALSE(fs::exists(app.friends.AvatarFolder() / "with space.txt"));

        app.friends.Join("Ann", "B", 3, true, false, true);
        ASSERT_TRUE(Until(app, [&] { return app.friends.Joined() && !app.friends.me.code.empty(); }));
        EXPECT_EQ(app.friends.me.display, "Ann B");

        app.friends.service.Ask(otherCode);
        ASSERT_TRUE(Until(app, [] { return true; }));
        stand_in.Call("POST", "/v1/friends/accept", otherToken, R"({"pid":")" + app.friends.me.pid + R"("})");
        stand_in.Call("POST", "/v1/me/played", otherToken, R"({"game":"rudarera","score":800,"level":2})");
        app.friends.service.RefreshFriends(true);
        ASSERT_TRUE(Until(app, [&] { return app.friends.friends.size() == 1; }));
        EXPECT_EQ(app.friends.friends[0].display, "Bo C");

        // A won level is reported, and the board of friends shows both.
        World& world = app.session.world;
        world.level = app.levels[0];
        world.score = 1234;
        world.outcome = 1;
        world.tick = 600;
        app.settings.records.GetOrAdd("level001").score = 1234;
        app.ReportFinishedLevel();
        ASSERT_TRUE(Until(app, [&] { return app.friends.service.playedState >= 2; }));
        EXPECT_EQ(app.friends.service.playedState, 2);
        app.friends.service.RefreshGameFriends(true, "");
        ASSERT_TRUE(Until(app, [&] { return app.friends.gameBoard.size() == 2; }));
        EXPECT_EQ(app.friends.gameBoard[0].display, "Ann B");
        EXPECT_EQ(app.friends.gameBoard[0].score, 1234);
        EXPECT_TRUE(app.friends.gameBoard[0].me);
        EXPECT_EQ(app.friends.gameBoard[1].display, "Bo C");
        // The service's board reset time was taken up with the board.
        EXPECT_FALSE(app.settings.records.friendsReset.empty());
    }
    ::unsetenv("VESK_FRIENDS_URL");
    ::unsetenv("QZ_FRIENDS_DIR");
}

}  // namespace
}  // namespace qz
