// The game's update decisions with the work replaced: when checks start, what is offered
// to whom, what the player is told, and what a finished download leads to; and the task
// bodies over a local update folder.
#include <gtest/gtest.h>

#include "engine/foundation/tests/pack_test_support.h"
#include "engine/update/game_updates.h"
#include "engine/update/install.h"
#include "engine/update/tests/release_fixture.h"

namespace vesk::updater {
namespace {

namespace fs = std::filesystem;
using update::Manifest;
using update::PackFile;

// Dates are whole numbers of the form year, month, day: this is 17 December 2026.
constexpr std::int32_t kToday = 20261217;

TEST(UpdateDates, DayNumbersAndTheMonthlyCheck) {
    EXPECT_EQ(DayNumber(19700101), 0);
    // 30 years of 365 days make 10950, the 7 leap days from 1972 to 1996 make it 10957 on 1
    // January 2000, and 31 + 29 days more give 11017.
    EXPECT_EQ(DayNumber(20000301), 11017);
    EXPECT_EQ(DayNumber(20240229), 19782);
    // In turn: 29 February in a common year, month 13, day 0, 31 April, the day before day 0, a
    // year of five digits, and a negative number.
    const std::int32_t noDay[] = {20230229, 20261301, 20261200, 20260431, 19691231, 100000101, -20260101};
    for (std::int32_t date : noDay) EXPECT_FALSE(DayNumber(date)) << date;

    // The limit is 30 days: 17 November to 17 December is exactly 30 and due, 18 November is 29
    // and not. A last date that is no real date (0, month 13, 29 February 2023) counts as due, so
    // a damaged setting can't stop the checks, while a real date in the future is not due.
    const struct {
        std::int32_t last;
        bool due;
    } cases[] = {
        {0, true},         {20261117, true},  {20261118, false}, {kToday, false},
        {20261317, true},  {20230229, true},  {20251217, true},  {20271217, false},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateCheckDue(c.last, kToday), c.due) << c.last;
}

// Notes that only repeat the version, with or without the word "Version", are dropped; others
// follow a colon, and the message adds the closing point itself.
TEST(UpdatedMessage, LeavesOutNotesThatSayNothing) {
    const struct {
        const char* notes;
        const char* message;
    } cases[] = {
        {"", "Updated to 0.6.0."},
        {"0.6.0", "Updated to 0.6.0."},
        {"Version 0.6.0", "Updated to 0.6.0."},
        {"Faster boards", "Updated to 0.6.0: Faster boards."},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdatedMessage("0.6.0", c.notes), c.message) << c.notes;
}

// GameUpdates with its work and the game's side recorded.
class GameUpdatesTest : public ::testing::Test {
protected:
    GameUpdatesTest() { Make(); }

    // Replaces updates_ with a new object over the same settings_ and highest_, which is how the
    // tests play a restart of the game: what was saved lives on, and offers, status texts and open
    // windows are gone. The lambdas read the fixture's members when they are called, so a test can
    // change the answers after Make.
    void Make() {
        UpdateHost host;
        host.showNotice = [this](const std::string& text) { notices_.push_back(text); };
        host.showMessage = [this](const std::string& text) { messages_.push_back(text); };
        host.requestQuit = [this] { ++quits_; };
        host.showFile = [this](const fs::path& path) { shown_ = path; };
        host.saveSettings = [this] { ++saves_; };
        host.loadHighest = [this] { return highest_; };
        host.saveHighest = [this](const std::string& version) { highest_ = version; };
        UpdateWork work;
        work.removeOldFiles = [this] { ++removals_; };
        work.check = [this](bool asked) {
            ++checks_;
            // Works on a copy, so that nextCheck_ can serve several checks, asked for or not.
            UpdateCheck check = nextCheck_;
            check.askedByPlayer = asked;
            return check;
        };
        work.download = [this](const Manifest&, const std::vector<PackFile>& packs, bool, std::atomic<float>& progress,
                               std::atomic<bool>&) {
            downloadedPacks_ = packs.size();
            progress = 1;
            return nextDownload_;
        };
        work.install = [this](const fs::path&, std::string& error) {
            error = installError_;
            return installAnswer_;
        };
        // Counts each call, so a test can tell whether administrator rights were asked for at all.
        work.installElevated = [this](const fs::path&, std::string& error) {
            ++elevations_;
            if (!elevatedWorks_) error = "the administrator step couldn't swap the files";
            return elevatedWorks_;
        };
        work.manualText = [](const fs::path& path) { return "By hand: " + path.string() + "."; };
        updates_ = std::make_unique<GameUpdates>(settings_, "0.5.0", host, work);
    }

    // A check that found the release with the given version.
    void Found(const std::string& version, bool packs = false) {
        // Starts from an empty check, so an error or packs set earlier in the test don't carry
        // over. A test that changes nextCheck_.release has to do so after this call.
        nextCheck_ = UpdateCheck();
        nextCheck_.ok = true;
        nextCheck_.release = test::ReleaseOf("program");
        nextCheck_.release.version = version;
        if (packs) nextCheck_.packsToFetch = {{"rudarera_art", 2, 1048576, std::string(128, 'a')}};
    }
    void FinishCheck() {
        ASSERT_TRUE(updates_->updateCheck.valid());
        // Waits first, so that PollUpdates is sure to find the result ready and handles it in this
        // one call. A failed ASSERT leaves only this helper; the test that called it goes on.
        updates_->updateCheck.wait();
        updates_->PollUpdates(kToday);
    }
    void FinishDownload() {
        // Needs an offer from a finished check. When StartDownload starts nothing, the future
        // isn't valid and the ASSERT stops here rather than waiting on it.
        updates_->StartDownload();
        ASSERT_TRUE(updates_->download.valid());
        updates_->download.wait();
        updates_->PollUpdates(kToday);
    }

    Settings settings_;
    std::string highest_;
    std::unique_ptr<GameUpdates> updates_;
    UpdateCheck nextCheck_;
    DownloadResult nextDownload_;
    int installAnswer_ = kInstalled;
    std::string installError_;
    bool elevatedWorks_ = true;
    std::vector<std::string> notices_, messages_;
    fs::path shown_;
    int quits_ = 0, saves_ = 0, removals_ = 0, checks_ = 0, elevations_ = 0;
    std::size_t downloadedPacks_ = 0;
};

TEST_F(GameUpdatesTest, AtStartChecksWhenDueOrWhenTheDataIsNewer) {
    // With the monthly check on, 30 days since the last one starts a check and 29 don't. Data
    // newer than the program starts one even with the monthly check off, and when both reasons
    // hold there is still just one check.
    const struct {
        bool monthly;
        std::int32_t last;
        const char* dataNewer;
        int checks;
    } cases[] = {
        {true, 20261117, "", 1},  {true, 20261118, "", 0},  {true, 20261317, "", 1}, {true, 0, "", 1},
        {false, 0, "", 0},        {false, 20261118, "rudarera_art (3, built for 2)", 1},
        {true, 0, "rudarera_art (3, built for 2)", 1},
    };
    for (const auto& c : cases) {
        settings_.update_check = c.monthly;
        settings_.update_last_check = c.last;
        checks_ = 0;
        Make();
        updates_->CheckForUpdatesAtStart(kToday, c.dataNewer);
        // The future is valid only when a check was started; waiting for it makes checks_ final
        // before it is compared.
        if (updates_->updateCheck.valid()) updates_->updateCheck.wait();
        EXPECT_EQ(checks_, c.checks) << c.last << " " << c.dataNewer;
        EXPECT_EQ(updates_->dataNewerAtStart, *c.dataNewer != 0);
        // Old files are removed once at each start, also when no check is due.
        EXPECT_EQ(removals_, 1);
        removals_ = 0;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GameUpdatesTest, TellsOnceWhatWasInstalled) {
    // Keeps the monthly check out of the way, so that the start has only the message to deal with.
    settings_.update_check = false;
    settings_.update_installed = "0.6.0";
    settings_.update_notes = "Faster boards";
    updates_->CheckForUpdatesAtStart(kToday, "");
    EXPECT_EQ(messages_, std::vector<std::string>{"Updated to 0.6.0: Faster boards."});
    // Both settings are emptied and saved along with the message, so the next start has nothing
    // left to announce.
    EXPECT_TRUE(settings_.update_installed.empty());
    EXPECT_TRUE(settings_.update_notes.empty());
    EXPECT_EQ(saves_, 1);
}

TEST_F(GameUpdatesTest, DecidesWhatToOffer) {
    // The running version is 0.5.0. A newer release is offered unless the player skipped it, and
    // asking or a needed pack overrides the skip. The same version is offered only for its packs,
    // and an older one not even for those. The window opens whenever the player asked, if only to
    // say that there is nothing newer.
    const struct {
        const char* version;
        bool asked;
        bool packs;
        const char* skip;
        bool offered;
        bool window;
        const char* status;
    } cases[] = {
        {"0.6.0", false, false, "", true, false, ""},
        {"0.6.0", true, false, "", true, true, ""},
        {"0.6.0", false, false, "0.6.0", false, false, ""},
        {"0.6.0", true, false, "0.6.0", true, true, ""},
        {"0.6.0", false, true, "0.6.0", true, false, ""},
        {"0.5.0", true, false, "", false, true, "You have the newest version (0.5.0)."},
        {"0.5.0", false, true, "", true, false, ""},
        {"0.5.0", true, true, "", true, true, ""},
        {"0.4.9", true, true, "", false, true, "You have the newest version (0.5.0)."},
        {"0.4.9", false, true, "", false, false, ""},
    };
    for (const auto& c : cases) {
        highest_.clear();  // each case on a computer that has seen no release yet
        Make();
        settings_.update_skip = c.skip;
        settings_.update_last_check = 0;
        Found(c.version, c.packs);
        updates_->StartUpdateCheck(c.asked);
        FinishCheck();
        const std::string what = std::string(c.version) + (c.asked ? " asked" : "") + (c.packs ? " packs" : "") +
                                 " skip " + c.skip;
        EXPECT_EQ(updates_->updateAvailable, c.offered) << what;
        EXPECT_EQ(updates_->updateWindowOpen, c.window) << what;
        EXPECT_EQ(updates_->updateStatus, c.status) << what;
        // The date is noted even when nothing is offered, so the monthly count starts again from
        // today.
        EXPECT_EQ(settings_.update_last_check, kToday) << what;
        if (c.offered) {
            EXPECT_EQ(updates_->offeredRelease.version, c.version) << what;
            EXPECT_EQ(updates_->offeredPacks.size(), c.packs ? 1u : 0u) << what;
        }
    }
    EXPECT_TRUE(notices_.empty());
}

TEST_F(GameUpdatesTest, NewerDataOpensTheOfferOrExplainsTheFailure) {
    settings_.update_check = false;
    Found("0.6.0");
    // The monthly check is off, so only the newer data can start this one. The window then opens
    // although nobody asked, because the player's data needs a newer program.
    updates_->CheckForUpdatesAtStart(kToday, "rudarera_art (3, built for 2)");
    FinishCheck();
    EXPECT_TRUE(updates_->updateAvailable);
    EXPECT_TRUE(updates_->dataNewerRelease);
    EXPECT_TRUE(updates_->updateWindowOpen);
    // The mark from the start is used up once the check is handled; from here on dataNewerRelease
    // carries the reason.
    EXPECT_FALSE(updates_->dataNewerAtStart);

    Make();
    nextCheck_ = UpdateCheck();
    nextCheck_.error = "no reply in time";
    updates_->CheckForUpdatesAtStart(kToday, "rudarera_art (3, built for 2)");
    FinishCheck();
    // A failed check that nobody asked for leaves no status text, but here the player has to learn
    // why the game and its data don't match, so a notice is shown.
    EXPECT_EQ(notices_, std::vector<std::string>{"This version of the game is older than its data, and veskgames.com "
                                                 "couldn't be reached to update it (no reply in time)."});
    EXPECT_TRUE(updates_->updateStatus.empty());  // nobody asked

    // Asked for by the player, the same failure goes to the status text. The start's mark is
    // spent, so there is no second notice and the count stays at 1.
    updates_->StartUpdateCheck(true);
    FinishCheck();
    EXPECT_EQ(updates_->updateStatus, "Couldn't check for updates: no reply in time");
    EXPECT_EQ(notices_.size(), 1u);
}

// One offer serves all the downloads below: a failed download or install doesn't use it up, so the
// player can try again without another check.
TEST_F(GameUpdatesTest, WhatAFinishedDownloadLeadsTo) {
    Found("0.6.0");
    updates_->StartUpdateCheck(true);
    FinishCheck();

    nextDownload_ = DownloadResult();
    // This exact text is told apart from other errors: it gives a status of its own instead of
    // "The download failed: cancelled".
    nextDownload_.error = "cancelled";
    FinishDownload();
    EXPECT_EQ(updates_->updateStatus, "Download cancelled.");

    nextDownload_.error = "the download ended early";
    FinishDownload();
    EXPECT_EQ(updates_->updateStatus, "The download failed: the download ended early");
    EXPECT_EQ(quits_, 0);

    // The program was fetched but couldn't be put beside the game. No install is tried: the file
    // is shown to the player, the status explains the copying by hand, and the game keeps running.
    nextDownload_ = {true, false, true, "/home/p/Downloads/Game.new", ""};
    FinishDownload();
    EXPECT_EQ(updates_->updateStatus,
              "The new version is in your Downloads folder, checked and ready. The game is installed in a protected "
              "folder, so copy it over by hand: By hand: /home/p/Downloads/Game.new.");
    EXPECT_EQ(shown_, "/home/p/Downloads/Game.new");
    EXPECT_EQ(quits_, 0);

    nextDownload_ = {true, true, true, "/opt/game/Game.new", ""};
    // A plain failure goes straight to the status text with the steps by hand. The count of 1
    // elevation after the next download shows that none was tried here.
    installAnswer_ = kInstallFailed;
    installError_ = "couldn't rename the running game (error 17)";
    FinishDownload();
    EXPECT_EQ(updates_->updateStatus,
              "Couldn't install the update: couldn't rename the running game (error 17). By hand: /opt/game/Game.new.");

    // Missing rights are the one answer that leads to the administrator step. When that fails too,
    // its own error is the one reported, and no restart is asked for.
    installAnswer_ = kNoRights;
    elevatedWorks_ = false;
    FinishDownload();
    EXPECT_EQ(elevations_, 1);
    EXPECT_EQ(updates_->updateStatus,
              "Couldn't install the update: the administrator step couldn't swap the files. By hand: "
              "/opt/game/Game.new.");
    EXPECT_FALSE(updates_->restartWanted);

    // installAnswer_ is still kNoRights, so this success comes from the administrator step alone.
    // The version and notes are stored in the settings before the game quits, for the next start
    // to announce.
    elevatedWorks_ = true;
    FinishDownload();
    EXPECT_TRUE(updates_->restartWanted);
    EXPECT_EQ(quits_, 1);
    EXPECT_FALSE(updates_->updateWindowOpen);
    EXPECT_EQ(settings_.update_installed, "0.6.0");
    EXPECT_EQ(settings_.update_notes, "Faster boards.");
}

TEST_F(GameUpdatesTest, PacksOnlyRestartAndAreAnnouncedNextTime) {
    Found("0.5.0", true);
    nextCheck_.release.notes = "New levels";
    updates_->StartUpdateCheck(true);
    FinishCheck();
    // No program came with this download, so nothing is installed, yet the game has to restart to
    // take up the pack.
    nextDownload_ = {true, false, false, {}, ""};
    FinishDownload();
    EXPECT_EQ(downloadedPacks_, 1u);
    EXPECT_TRUE(updates_->restartWanted);
    EXPECT_EQ(quits_, 1);

    settings_.update_check = false;
    // Plays the next start. The settings kept the version and notes, so the message appears even
    // though 0.5.0 was running before as well.
    Make();
    updates_->CheckForUpdatesAtStart(kToday, "");
    EXPECT_EQ(messages_, std::vector<std::string>{"Updated to 0.5.0: New levels."});
}

TEST_F(GameUpdatesTest, AnOlderReleaseThanOneSeenBeforeIsNeverOffered) {
    // Once the site has offered 0.7.0, update information naming 0.6.0 is stale or
    // replayed: it is not offered, whoever asks, and the newest seen stays remembered.
    const struct {
        const char* version;
        bool asked;
        bool offered;
        const char* highest;
        const char* status;
    } steps[] = {
        {"0.7.0", false, true, "0.7.0", ""},
        {"0.6.0", false, false, "0.7.0", ""},
        {"0.6.0", true, false, "0.7.0",
         "The download site offered version 0.6.0, older than 0.7.0 which it offered before, so it wasn't taken."},
        {"0.7.0", true, true, "0.7.0", ""},
        {"0.7.1", false, true, "0.7.1", ""},
    };
    for (const auto& step : steps) {
        // Each step is a fresh start, so only highest_, saved through the host, carries the memory
        // from one to the next.
        Make();
        Found(step.version, true);
        updates_->StartUpdateCheck(step.asked);
        FinishCheck();
        EXPECT_EQ(updates_->updateAvailable, step.offered) << step.version;
        EXPECT_EQ(highest_, step.highest) << step.version;
        EXPECT_EQ(updates_->updateStatus, step.status) << step.version;
    }

    // An offer made before a newer release was seen is not downloaded any more.
    Make();
    Found("0.7.1");
    updates_->StartUpdateCheck(true);
    FinishCheck();
    // Raises the mark after 0.7.1 was offered. StartDownload compares again, finds 0.7.1 older
    // than 0.8.0 and starts nothing, so the future stays invalid.
    updates_->highestSeen = "0.8.0";
    updates_->StartDownload();
    EXPECT_FALSE(updates_->download.valid());
}

TEST_F(GameUpdatesTest, SkippingForgetsTheOffer) {
    Found("0.6.0");
    updates_->StartUpdateCheck(true);
    FinishCheck();
    updates_->SkipOffered();
    // The skipped version is kept in the settings, which is what keeps later checks that nobody
    // asked for from offering it again.
    EXPECT_EQ(settings_.update_skip, "0.6.0");
    EXPECT_FALSE(updates_->updateAvailable);
    EXPECT_FALSE(updates_->updateWindowOpen);
}

// The task bodies against a local update folder.
class UpdateTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"source", "game", "data"}) fs::create_directories(scratch_ / folder);
        // Its content differs from every program the tests release, so the digest can't match
        // until the new one is swapped in.
        test::PutFile(scratch_ / "game" / "Game", "old program");
        source_.localFolder = scratch_ / "source";
        source_.variable = "GAME_UPDATE_FROM";
        source_.key = signer_.publicKey;
        places_.folders = {scratch_ / "data"};
        places_.packFolder = [this](const PackFile&) { return scratch_ / "data"; };
        places_.executable = scratch_ / "game" / "Game";
    }

    test::ScratchFolder scratch_;
    test::TestSigner signer_;
    Source source_;
    Places places_;
};

TEST_F(UpdateTasksTest, CheckThenDownloadEverything) {
    const std::string program = "new program, longer than the old one";
    // The version inside the pack agrees with the 2 in the release below. The second check relies
    // on it to see that the waiting pack is new enough.
    const std::string art = test::BuildZip({test::ZipSpec("packs/game_art.json", "{\"version\":2}", 0)});
    Manifest release = test::ReleaseOf(program);
    release.format = 2;
    release.packs = {{"game_art", 2, art.size(), test::Sha512Of(art)}};
    test::PutFile(scratch_ / "source" / "game_latest.txt", signer_.Sign(release));
    // The program lies under the name the release gives it, while a pack's file name is put
    // together from its name and version.
    test::PutFile(scratch_ / "source" / release.file, program);
    test::PutFile(scratch_ / "source" / "game_art-2.dat", art);

    const UpdateCheck check = RunUpdateCheck(source_, places_, true);
    ASSERT_TRUE(check.ok) << check.error;
    EXPECT_TRUE(check.askedByPlayer);
    EXPECT_FALSE(check.exeIsCurrent);
    ASSERT_EQ(check.packsToFetch.size(), 1u);

    std::atomic<float> progress{0};
    std::atomic<bool> cancel{false};
    const DownloadResult result =
        RunDownload(source_, places_, check.release, check.packsToFetch, false, progress, cancel);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.exeDownloaded);
    EXPECT_TRUE(result.nextToGame);
    EXPECT_EQ(result.newPath, scratch_ / "game" / "Game.new");
    EXPECT_EQ(test::GetFile(result.newPath), program);
    // The pack isn't swapped in by the download; it waits beside the data as .dat.new.
    EXPECT_EQ(test::GetFile(scratch_ / "data" / "game_art.dat.new"), art);
    EXPECT_GT(progress.load(), 0.0f);

    // With the pack waiting and the program swapped in, nothing more is needed.
    std::string error;
    ASSERT_EQ(InstallAt(places_.executable, result.newPath, error), kInstalled) << error;
    // No pack was moved since the download, so the empty list shows that a waiting .dat.new counts
    // as present and isn't fetched twice.
    const UpdateCheck after = RunUpdateCheck(source_, places_, false);
    EXPECT_TRUE(after.exeIsCurrent);
    EXPECT_TRUE(after.packsToFetch.empty());
}

TEST_F(UpdateTasksTest, AnUnwritableDataFolderIsNamed) {
    // SetUp never creates this folder. The source folder has no game_art-1.dat either, yet the
    // expected error names the data folder, so the folder has to be tried before the pack is read.
    places_.packFolder = [this](const PackFile&) { return scratch_ / "missing"; };
    std::atomic<float> progress{0};
    std::atomic<bool> cancel{false};
    const DownloadResult result =
        RunDownload(source_, places_, test::ReleaseOf("x"), {{"game_art", 1, 1, std::string(128, 'a')}}, true,
                    progress, cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "the data folder can't be written (" + (scratch_ / "missing").string() + ")");
}

}  // namespace
}  // namespace vesk::updater
