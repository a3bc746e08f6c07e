// The game against the loopback stand-ins of its two services. The download site: the game
// finds a newer signed release at start, offers it, downloads and swaps it into a copy of
// the program, which then runs the new version; a file that doesn't match is refused and
// nothing is swapped; a first start without its data downloads the packs. The player
// service: the player joins, adds a friend who accepts, reports a best score after a won
// level and sees it on the friends board; the picture pack arrives and is unpacked, its
// entries that would lead out of the pack left out.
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
#include "engine/foundation/tests/wait_until.h"
#include "engine/update/http.h"
#include "engine/update/install.h"
#include "engine/update/tests/release_fixture.h"
#include "game/app/desktop/app.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/product_info.h"
#include "game/core/tests/fixtures.h"

// POSIX has the program declare this itself. It goes to posix_spawnp below so that the child gets
// this process's environment.
extern char** environ;

namespace qz {
namespace {

namespace fs = std::filesystem;

// A stand-in, started on a free port and stopped at the end.
class PlayerService {
public:
    explicit PlayerService(const fs::path& folder, std::vector<std::string> args = {}) {
        const fs::path ready = folder / "address";
        std::error_code ignored;
        fs::remove(ready, ignored);
        if (args.empty()) {
            args = {"python3", std::string(VESK_SOURCE_DIR) + "/tools/player-service/player_service.py",
                    "--unsafe-entry"};
        }
        args.push_back("--ready");
        args.push_back(ready.string());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change or grow from here
        // until the spawn. The list has to end with a null pointer.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // After a failed spawn the value of pid_ can't be relied on, so it is set to -1, which the
        // destructor takes as nothing to stop.
        if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        // It draws its picture pack before it listens: seconds on a busy machine.
        vesk::testing::WaitUntil(
            [&] {
                std::string text;
                // The file can exist before its text is in it. An empty read leaves the address
                // empty and the polling goes on.
                if (fs::exists(ready) && vesk::ReadLooseFile(ready, text)) address = text;
                return !address.empty();
            },
            std::chrono::milliseconds(50));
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
        options.timeout = 30;
        options.headers = "Content-Type: application/json\r\n";
        // Joining is sent with an empty token and so without this header, since the token only
        // comes with its answer.
        if (!token.empty()) options.headers += "Authorization: Bearer " + token + "\r\n";
        const vesk::HttpResult result = vesk::HttpPerform(method, address + path, body, options);
        vesk::json::Value value;
        // Neither the result of the request nor that of parsing is reported, so a caller checks
        // the fields it needs, as the friends test does with the token.
        vesk::json::Parse(result.body, value);
        return value;
    }
    std::string address;

private:
    pid_t pid_ = -1;
};

// The download site's stand-in serving a folder.
PlayerService UpdateSite(const fs::path& scratch, const fs::path& site) {
    // Returned without a name, so the object is built right in the caller's variable. It must not
    // be copied: the copy and the original would hold the same process id, and the first one
    // destroyed would stop the child for both.
    return PlayerService(scratch, {"python3", std::string(VESK_SOURCE_DIR) + "/tools/update-site/update_site.py",
                                   "serve", site.string()});
}

// Gives the form in which the tests put the public key into VESK_UPDATE_KEY: two lowercase digits
// a byte with the leading zero kept, so 10 becomes "0a".
std::string Hex(const vesk::update::PublicKey& key) {
    std::string hex;
    // Two digits and the terminating zero.
    char pair[3];
    for (std::uint8_t byte : key) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The real work of the updates, with a copy of the program standing in for the game's own.
vesk::updater::UpdateWork WorkOn(const fs::path& program, const fs::path& dataFolder) {
    vesk::updater::Places places;
    // One folder serves both as the place to look for packs and as the place to put them.
    places.folders = {dataFolder};
    places.packFolder = [dataFolder](const vesk::update::PackFile&) { return dataFolder; };
    places.executable = program;
    vesk::updater::UpdateWork work;
    work.removeOldFiles = [] {};
    // The callbacks outlive this function, so they hold copies of places and program.
    // CurrentSource is asked when a callback runs, not when it is made.
    work.check = [places](bool asked) { return vesk::updater::RunUpdateCheck(vesk::updater::CurrentSource(), places, asked); };
    work.download = [places](const vesk::update::Manifest& release, const std::vector<vesk::update::PackFile>& packs,
                             bool current, std::atomic<float>& progress, std::atomic<bool>& cancel) {
        return vesk::updater::RunDownload(vesk::updater::CurrentSource(), places, release, packs, current, progress,
                                          cancel);
    };
    // Bound to the given path, so that the swap hits the copy and not the running test program.
    work.install = [program](const fs::path& path, std::string& error) {
        return vesk::updater::InstallAt(program, path, error);
    };
    // Fails every time, so a case can only end up installed by the plain install above.
    work.installElevated = [](const fs::path&, std::string& error) {
        error = "no administrator here";
        return false;
    };
    work.manualText = [program](const fs::path& path) { return vesk::updater::ManualInstallTextFor(program, path); };
    return work;
}

// Runs the program and returns what it wrote to standard output. A program that can't be run gives
// an empty text, which matches none of the versions expected.
std::string Output(const fs::path& program) {
    std::string text;
    if (FILE* pipe = ::popen(program.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        ::pclose(pipe);
    }
    return text;
}

TEST(StandInServices, TheGameFindsAnUpdateAtStartAndInstallsItOnlyWhenItMatches) {
    vesk::testing::PrivateHome();
    RegisterGame();
    const fs::path scratch = vesk::testing::FreshFolder("update_site");
    const std::string newProgram = "#!/bin/sh\necho Orbalune 0.6.0\n";
    const vesk::test::TestSigner signer;
    vesk::update::Manifest release = vesk::test::ReleaseOf(newProgram);
    // Both cases publish the same signed release and differ only in the bytes served. The changed
    // program is as long as the signed one, "6.6.6" for "0.6.0", so its size can't give it away;
    // only its content can.
    const struct {
        // Also names the case's folders, so it must be unique and fit for a file name.
        const char* what;
        std::string served;  // the program the site hands out
        bool installed;
        const char* status;
    } cases[] = {
        {"changed", std::string(newProgram).replace(newProgram.find("0.6.0"), 5, "6.6.6"), false,
         "The download failed: the download doesn't match the signed release (it may have been damaged or tampered "
         "with)"},
        {"signed", newProgram, true, ""},
    };
    for (const auto& c : cases) {
        // Each case has its own site and game folder, so a program swapped in one can't make the
        // other pass.
        const fs::path site = scratch / c.what, game = scratch / (std::string(c.what) + "_game");
        fs::create_directories(site);
        fs::create_directories(game / "data");
        vesk::test::PutFile(site / "rudarera_latest.txt", signer.Sign(release));
        vesk::test::PutFile(site / release.file, c.served);
        const fs::path program = game / "orbalune";
        // The programs are small shell scripts, so running the file shows which version is in
        // place.
        vesk::test::PutFile(program, "#!/bin/sh\necho Orbalune 0.5.0\n");
        // Without the execute bit the refused case would print nothing instead of the old version.
        fs::permissions(program, fs::perms(0755));
        // Declared before the app, so it is destroyed after it and still answers while the app
        // shuts down.
        PlayerService stand_in = UpdateSite(scratch, site);
        ASSERT_FALSE(stand_in.address.empty()) << c.what;
        ::setenv("VESK_UPDATE_SITE", stand_in.address.c_str(), 1);
        ::setenv("VESK_UPDATE_KEY", Hex(signer.publicKey).c_str(), 1);

        App app;
        // Has to be in place before Start, so that the check and the install work on the copy.
        app.updating.updateWork = std::make_unique<vesk::updater::UpdateWork>(WorkOn(program, game / "data"));
        app.settings.update_check = true;
        app.settings.update_last_check = 0;
        app.updating.Start();
        vesk::testing::WaitUntil(
            [&] {
                // Frame stands for the game's loop, which isn't running here: the test has to call
                // it for the check's result to arrive.
                app.updating.Frame();
                return app.updating.updates->updateAvailable;
            },
            std::chrono::milliseconds(10));
        ASSERT_TRUE(app.updating.updates->updateAvailable) << c.what << ": " << app.updating.updates->updateStatus;
        EXPECT_EQ(app.updating.updates->offeredRelease.version, "0.6.0");
        EXPECT_EQ(app.updating.updates->offeredRelease.notes, "Faster boards.");
        // The script is 30 bytes long, which rounds to 0.0 MB.
        EXPECT_EQ(UpdateSizeLine(*app.updating.updates), "the game: 0.0 MB, signed by Vesk Games");

        app.updating.updates->updateWindowOpen = true;  // the menu bar's button
        app.updating.updates->StartDownload();          // "Download and restart"
        vesk::testing::WaitUntil([&] { return !app.updating.updates->DownloadRunning(); },
                                 std::chrono::milliseconds(10));
        // The wait above runs no frames, so the outcome of the download is taken up by this one
        // call, before the results are looked at.
        app.updating.Frame();
        // A refused download must leave no trace but its message: no restart, the old program
        // still in place and no installed version noted.
        EXPECT_EQ(app.restartWanted, c.installed) << c.what;
        EXPECT_EQ(app.updating.updates->updateStatus, c.status) << c.what;
        EXPECT_EQ(Output(program), c.installed ? "Orbalune 0.6.0\n" : "Orbalune 0.5.0\n") << c.what;
        EXPECT_EQ(app.settings.update_installed, c.installed ? "0.6.0" : "") << c.what;
    }
    ::unsetenv("VESK_UPDATE_SITE");
    ::unsetenv("VESK_UPDATE_KEY");
}

TEST(StandInServices, AFirstStartWithoutItsDataDownloadsThePacksAndBoots) {
    vesk::testing::PrivateHome();
    RegisterGame();
    const fs::path scratch = vesk::testing::FreshFolder("first_run");
    const fs::path site = scratch / "site", root = scratch / "root", data = scratch / "data";
    for (const fs::path& folder : {site, root, data}) fs::create_directories(folder);
    const vesk::test::TestSigner signer;
    // These bytes are never put on the site; this test only fetches packs.
    vesk::update::Manifest release = vesk::test::ReleaseOf("program");
    release.format = 2;
    for (const auto& [name, version] : App::RequiredPacks()) {
        // The site offers each pack one version above the required one, so a newer pack must count
        // as meeting the requirement. Name, size and hash in the release all come from the same
        // version and bytes.
        const std::string bytes = vesk::test::PackOfVersion(name, version + 1, 5000);
        vesk::test::PutFile(site / (name + "-" + std::to_string(version + 1) + ".dat"), bytes);
        release.packs.push_back({name, version + 1, bytes.size(), vesk::test::Sha512Of(bytes)});
    }
    vesk::test::PutFile(site / "rudarera_latest.txt", signer.Sign(release));
    PlayerService stand_in = UpdateSite(scratch, site);
    ASSERT_FALSE(stand_in.address.empty());
    ::setenv("VESK_UPDATE_SITE", stand_in.address.c_str(), 1);
    ::setenv("VESK_UPDATE_KEY", Hex(signer.publicKey).c_str(), 1);

    const std::vector<vesk::update::RequiredPack> required = App::RequiredPacks();
    // The callbacks refer to required, root and data, which are declared earlier and so outlive
    // firstRun.
    vesk::updater::FirstRunData firstRun(
        [&](vesk::updater::DataProgress& progress) {
            return vesk::updater::FetchData(vesk::updater::CurrentSource(), required, {root, data},
                                            [&](const vesk::update::PackFile&) { return data; }, progress);
        },
        [&] { return vesk::updater::MissingDataPacks(root, data, required, {root, data}); });
    ASSERT_TRUE(firstRun.Begin());
    // Root and data are both empty, so the three required packs are all missing.
    EXPECT_EQ(firstRun.missingPacks, "rudarera_core, rudarera_audio, rudarera_art");
    bool booted = false;
    vesk::testing::WaitUntil(
        [&] {
            // False with no error text means the download is still going on, so the polling ends
            // on either success or an error.
            booted = firstRun.FinishDataDownload();
            return booted || !firstRun.dataError.empty();
        },
        std::chrono::milliseconds(10));
    EXPECT_TRUE(booted) << firstRun.dataError;
    EXPECT_FALSE(firstRun.gettingData);
    EXPECT_EQ(firstRun.progress.dataFileCount.load(), 3);
    // The download is still under its .new name at this point, even though FinishDataDownload has
    // returned true.
    EXPECT_TRUE(fs::is_regular_file(data / "rudarera_art.dat.new"));
    ::unsetenv("VESK_UPDATE_SITE");
    ::unsetenv("VESK_UPDATE_KEY");
}

// Frames of the game until the test holds and nothing is in flight.
template <typename Test>
bool Until(App& app, Test test) {
    // One step a poll, then the test. A state that already looks right isn't enough while a
    // request is pending, as its answer could still change it. The result is false when the time
    // runs out.
    return vesk::testing::WaitUntil(
        [&] {
            app.friendsLink.Step();
            return test() && app.friends.service.pending.load() == 0;
        },
        std::chrono::milliseconds(10));
}

TEST(StandInServices, JoinAddAFriendReportABestScoreAndSeeItOnTheBoard) {
    const fs::path home = vesk::testing::PrivateHome();
    RegisterGame();
    const fs::path scratch = vesk::testing::FreshFolder("player_service");
    PlayerService stand_in(scratch);
    ASSERT_FALSE(stand_in.address.empty()) << "the stand-in didn't start";
    ::setenv("VESK_FRIENDS_URL", stand_in.address.c_str(), 1);
    // Lies inside scratch, so that the test can look for stray files both in it and in the folder
    // above.
    const fs::path friendsFolder = scratch / "friends";
    ::setenv("QZ_FRIENDS_DIR", friendsFolder.c_str(), 1);

    // Another player, who will be the friend.
    const vesk::json::Value other = stand_in.Call(
        "POST", "/v1/players", "",
        R"({"game":"rudarera","agree":true,"over13":true,"name":"Bo","initial":"C","avatar":2,"visibility":"public"})");
    // The token lets the test act as this player later on; the code is what the app's player uses
    // to ask for the friendship.
    const std::string otherToken = other.Find("token").AsString(), otherCode = other.Find("code").AsString();
    ASSERT_FALSE(otherToken.empty());

    {
        App app;
        for (int n = 1; n <= 3; ++n) {
            Level level = fixture::MakeLevel(fixture::kZigzag);
            level.number = n;
            // Gives "level001" to "level003". The record set further down is looked up by the
            // first of these.
            level.id = "level00" + std::to_string(n);
            app.levels.push_back(level);
        }
        app.StartFriends();
        ASSERT_TRUE(app.friends.service.HasClient());

        // The picture pack came and was unpacked; what would have left the pack did not.
        ASSERT_TRUE(Until(app, [&] { return !app.friends.pictures.empty(); }));
        EXPECT_EQ(app.friends.pictures.size(), 12u);
        EXPECT_TRUE(fs::is_regular_file(app.friends.AvatarFolder() / "avatars" / "1.png"));
        // The first two would have landed in the friends folder and in the one above it. The third
        // would have stayed inside, but has a space in its name.
        EXPECT_FALSE(fs::exists(friendsFolder / "outside.txt"));
        EXPECT_FALSE(fs::exists(scratch / "also-outside.txt"));
        EXPECT_FALSE(fs::exists(app.friends.AvatarFolder() / "with space.txt"));

        app.friends.Join("Ann", "B", 3, true, false, true);
        ASSERT_TRUE(Until(app, [&] { return app.friends.Joined() && !app.friends.me.code.empty(); }));
        // Made from the name and the initial, just as "Bo" and "C" become "Bo C" below.
        EXPECT_EQ(app.friends.me.display, "Ann B");

        app.friends.service.Ask(otherCode);
        // The test is true at once, so this only waits until no request is pending. The friend
        // can't accept before the service has the request.
        ASSERT_TRUE(Until(app, [] { return true; }));
        stand_in.Call("POST", "/v1/friends/accept", otherToken, R"({"pid":")" + app.friends.me.pid + R"("})");
        stand_in.Call("POST", "/v1/me/played", otherToken, R"({"game":"rudarera","score":800,"level":2})");
        // The two calls above went straight to the service, past the app, which has to fetch the
        // list again to learn of them.
        app.friends.service.RefreshFriends(true);
        ASSERT_TRUE(Until(app, [&] { return app.friends.friends.size() == 1; }));
        EXPECT_EQ(app.friends.friends[0].display, "Bo C");

        // A won level is reported, and the board of friends shows both.
        World& world = app.session.world;
        // The world is set by hand to look like a finished level instead of being played.
        world.level = app.levels[0];
        world.score = 1234;
        world.outcome = 1;
        world.tick = 600;
        // The same score as in the world, so the board must show 1234 whichever of the two is
        // sent.
        app.settings.records.GetOrAdd("level001").score = 1234;
        app.friendsLink.ReportFinishedLevel();
        // Waits for 2 or more and then demands exactly 2, so that a higher state fails at once and
        // shows its number instead of running out the time.
        ASSERT_TRUE(Until(app, [&] { return app.friends.service.playedState >= 2; }));
        EXPECT_EQ(app.friends.service.playedState, 2);
        app.friends.service.RefreshGameFriends(true, "");
        ASSERT_TRUE(Until(app, [&] { return app.friends.gameBoard.size() == 2; }));
        // The higher score comes first: 1234 before the friend's 800, though the friend reported
        // earlier.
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
