// The first-run data download over a local update folder: what counts as missing, which
// packs come, what the window is told, and that finished packs stay for the next try.
#include <gtest/gtest.h>

#include "engine/foundation/tests/pack_test_support.h"
#include "engine/update/first_run_data.h"
#include "engine/update/tests/release_fixture.h"

namespace vesk::updater {
namespace {

namespace fs = std::filesystem;
using test::GetFile;
using test::PackOfVersion;
using test::PutFile;
using update::Manifest;
using update::PackFile;
using update::RequiredPack;

// Pack names with the least version that will do. The expected texts below list missing packs in
// this order.
const std::vector<RequiredPack> kRequired = {{"rudarera_core", 1}, {"rudarera_audio", 1}, {"rudarera_art", 1}};

class FirstRunDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"source", "root", "data"}) fs::create_directories(scratch_ / folder);
        source_.localFolder = scratch_ / "source";
        source_.variable = "GAME_UPDATE_FROM";
        source_.host = "veskgames.com";
        source_.key = signer_.publicKey;
        // The two folders go in as data, root; the first test expects them back as root, data.
        folders_ = DataFoldersFor(scratch_ / "root", {scratch_ / "data", scratch_ / "root"});
    }

    // Offers a release with the packs (name, version), each 100 KB or so.
    void Publish(const std::vector<std::pair<std::string, int>>& packs) {
        // Format 2 is needed for the packs to count, since a format 1 record has none. Each pack
        // lies in the source folder as name-version.dat, so ("rudarera_art", 2) becomes
        // rudarera_art-2.dat. A second call replaces game_latest.txt but leaves earlier pack files
        // of other versions in place.
        Manifest release = test::ReleaseOf("program");
        release.format = 2;
        for (const auto& [name, version] : packs) {
            const std::string bytes = PackOfVersion(name, version, 100000);
            PutFile(scratch_ / "source" / (name + "-" + std::to_string(version) + ".dat"), bytes);
            release.packs.push_back({name, version, bytes.size(), test::Sha512Of(bytes)});
        }
        PutFile(scratch_ / "source" / "game_latest.txt", signer_.Sign(release));
    }
    DataFetch Fetch() {
        // Every pack is sent to the data folder, whatever its name. progress_ is shared by all
        // fetches of a test, so a cancel flag set in it lasts until the test clears it.
        return FetchData(source_, kRequired, folders_, [this](const PackFile&) { return scratch_ / "data"; },
                         progress_);
    }
    std::string Missing() { return MissingDataPacks(scratch_ / "root", scratch_ / "data", kRequired, folders_); }

    test::ScratchFolder scratch_;
    test::TestSigner signer_;
    Source source_;
    std::vector<fs::path> folders_;
    DataProgress progress_;
};

TEST_F(FirstRunDataTest, WhatCountsAsMissing) {
    EXPECT_EQ(folders_, (std::vector<fs::path>{scratch_ / "root", scratch_ / "data"}));
    EXPECT_EQ(Missing(), "rudarera_core, rudarera_audio, rudarera_art");
    // Three ways a pack can stand: core 1 in the root folder is enough, art 1 still waiting as
    // .dat.new is enough too, and audio 0 is below the required 1, so only audio is left in the
    // list.
    PutFile(scratch_ / "root" / "rudarera_core.dat", PackOfVersion("rudarera_core", 1));
    PutFile(scratch_ / "data" / "rudarera_art.dat.new", PackOfVersion("rudarera_art", 1));
    PutFile(scratch_ / "data" / "rudarera_audio.dat", PackOfVersion("rudarera_audio", 0));
    EXPECT_EQ(Missing(), "rudarera_audio");

    // Loose data beside the game needs nothing, unless that folder is the downloaded data's.
    PutFile(scratch_ / "root" / "game.json", "{}");
    EXPECT_EQ(Missing(), "");
    // Root is passed as both folders here, so game.json no longer settles the matter and the old
    // audio pack is missing again.
    EXPECT_EQ(MissingDataPacks(scratch_ / "root", scratch_ / "root", kRequired, folders_), "rudarera_audio");
}

TEST_F(FirstRunDataTest, DownloadsOnlyWhatIsMissing) {
    PutFile(scratch_ / "root" / "rudarera_core.dat", PackOfVersion("rudarera_core", 1));
    // Core is offered but already present at version 1, so it isn't fetched. Art 2 meets the
    // required 1, since a newer pack will do. That leaves two files, and the index counts from 0,
    // so it ends at 1.
    Publish({{"rudarera_core", 1}, {"rudarera_audio", 1}, {"rudarera_art", 2}});
    const DataFetch result = Fetch();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(progress_.dataFileCount.load(), 2);
    EXPECT_EQ(progress_.dataFileIndex.load(), 1);
    EXPECT_EQ(progress_.dataBytesDone.load(), progress_.dataBytesTotal.load());
    EXPECT_FALSE(fs::exists(scratch_ / "data" / "rudarera_core.dat.new"));
    EXPECT_TRUE(fs::exists(scratch_ / "data" / "rudarera_audio.dat.new"));
    EXPECT_TRUE(fs::exists(scratch_ / "data" / "rudarera_art.dat.new"));
    // The new packs still carry the .new ending, and that already counts as having them.
    EXPECT_EQ(Missing(), "");
}

TEST_F(FirstRunDataTest, FailuresSayWhatHappened) {
    // The source folder is still empty, so the fetch stops at the list itself.
    DataFetch result = Fetch();
    EXPECT_EQ(result.error,
              "Couldn't get the list of game files from veskgames.com (no game_latest.txt in GAME_UPDATE_FROM).");

    // Art is offered at 0 where 1 is required, so the release as a whole is refused with a message
    // that names both versions.
    Publish({{"rudarera_core", 1}, {"rudarera_audio", 1}, {"rudarera_art", 0}});
    result = Fetch();
    EXPECT_EQ(result.error,
              "Couldn't get the game's data: the download site doesn't have the data this version needs yet: "
              "rudarera_art 1 (the release has 0). Try again later.");

    Publish({{"rudarera_core", 1}, {"rudarera_audio", 1}, {"rudarera_art", 1}});
    // Set before the fetch starts, and the expected result shows that the fetch doesn't reset it.
    progress_.dataCancel = true;
    result = Fetch();
    EXPECT_EQ(result.error, "Cancelled. Anything already finished is kept.");
    progress_.dataCancel = false;

    // The second pack can't be read: the first stays, and the next try fetches the rest.
    fs::remove(scratch_ / "source" / "rudarera_audio-1.dat");
    result = Fetch();
    EXPECT_EQ(result.error,
              "The download stopped (couldn't read rudarera_audio-1.dat from GAME_UPDATE_FROM). Anything already "
              "finished is kept.");
    EXPECT_TRUE(fs::exists(scratch_ / "data" / "rudarera_core.dat.new"));
    // Puts the removed audio file back. Core is kept from the failed try as .dat.new, so this
    // fetch counts two files, audio and art, and not three.
    Publish({{"rudarera_core", 1}, {"rudarera_audio", 1}, {"rudarera_art", 1}});
    result = Fetch();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(progress_.dataFileCount.load(), 2);
}

TEST(FirstRunData, BootsOnlyWhenTheDataIsComplete) {
    std::string missing = "rudarera_art";
    DataFetch outcome{false, "The download stopped (no reply in time). Anything already finished is kept."};
    int fetches = 0;
    // Both lambdas capture by reference, so changing outcome or missing below steers the next
    // download or the next look at the data. The changes are made only after wait(), when no fetch
    // is running.
    FirstRunData data([&](DataProgress&) { return ++fetches, outcome; }, [&] { return missing; });
    ASSERT_TRUE(data.Begin());
    EXPECT_TRUE(data.gettingData);
    data.dataFetch.wait();
    EXPECT_FALSE(data.FinishDataDownload());
    EXPECT_EQ(data.dataError, outcome.error);
    EXPECT_FALSE(data.FinishDataDownload());  // nothing more to collect

    outcome = {true, ""};
    data.StartDataDownload();
    EXPECT_TRUE(data.dataError.empty());
    data.dataFetch.wait();
    // A successful download isn't enough: the data is looked at again, and missing still names
    // rudarera_art, so the game may not boot.
    EXPECT_FALSE(data.FinishDataDownload());
    EXPECT_EQ(data.dataError, "The download finished, but the data still isn't new enough (rudarera_art).");

    missing.clear();
    data.StartDataDownload();
    data.dataFetch.wait();
    EXPECT_TRUE(data.FinishDataDownload());
    EXPECT_FALSE(data.gettingData);
    EXPECT_EQ(fetches, 3);

    // With nothing missing, Begin returns false and starts no fetch, so the count stays at 3.
    FirstRunData complete([&](DataProgress&) { return ++fetches, outcome; }, [] { return std::string(); });
    EXPECT_FALSE(complete.Begin());
    EXPECT_FALSE(complete.gettingData);
    EXPECT_EQ(fetches, 3);
}

TEST(FirstRunData, WindowTexts) {
    // A total of 0 means the sizes aren't known yet. Otherwise a MB is 1048576 bytes: 1572864 /
    // 1048576 = 1.5 and 10485760 / 1048576 = 10.0.
    EXPECT_EQ(DataProgressText(0, 0, "veskgames.com"), "Asking veskgames.com...");
    EXPECT_EQ(DataProgressText(1572864, 10485760, "veskgames.com"), "1.5 of 10.0 MB");
    // The index counts from 0 and the text from 1; a single file needs no text.
    EXPECT_EQ(DataFileText(0, 1), "");
    EXPECT_EQ(DataFileText(0, 2), "File 1 of 2");
    EXPECT_EQ(DataFileText(1, 2), "File 2 of 2");
}

}  // namespace
}  // namespace vesk::updater
