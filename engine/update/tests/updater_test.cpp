// The updater over both sources (a local folder and a download site on 127.0.0.1): the
// update information, packs and the executable arrive only when their size and SHA-512
// match the signed release, and a failure never leaves a ".part" file or touches a file
// already in its final place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "engine/foundation/tests/pack_test_support.h"
#include "engine/update/tests/local_server.h"
#include "engine/update/tests/release_fixture.h"
#include "engine/update/updater.h"

namespace vesk::updater {
namespace {

namespace fs = std::filesystem;
using test::GetFile;
using test::PackOfVersion;
using test::Bytes;
using test::LocalServer;
using test::PutFile;
using test::ServerReply;
using test::ServerRequest;
using update::Manifest;
using update::PackFile;

// Size and digest come from the same bytes, as in a real release. Tests get a mismatch by offering
// other bytes under the pack's name, not by changing this entry.
PackFile PackFor(const std::string& name, int version, const std::string& bytes) {
    return {name, version, bytes.size(), test::Sha512Of(bytes)};
}

enum class From { Folder, Site };

// Runs each test once per source. Both sources read the same folder, directly or through the
// server, so one Offer serves either. The server is declared last and therefore destroyed first:
// its thread, whose handler uses the scratch folder, has ended before that folder goes.
class UpdaterTest : public ::testing::TestWithParam<From> {
protected:
    void SetUp() override {
        fs::create_directories(SourceFolder());
        fs::create_directories(Target());
        // The prefix has 16 characters, the number cut off the path below:
        // "/downloads/game/game_latest.txt" becomes "game_latest.txt". The handler runs on the
        // server's thread.
        server_.Route("/downloads/game/", [this](const ServerRequest& request, ServerReply& reply) {
            // The file is sent as it is read, a block at a time.
            const fs::path file = SourceFolder() / request.path.substr(16);
            std::ifstream in(file, std::ios::binary);
            // Opening a folder as a stream can succeed on Linux, so the check for a regular file
            // is needed as well.
            if (!fs::is_regular_file(file) || !in) {
                reply.Send(404, "none");
                return;
            }
            // Written with Raw because Send wants the whole body in memory. The server shares the
            // process with the test that watches allocations, so it must not hold a whole file
            // itself.
            reply.Raw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(fs::file_size(file)) +
                      "\r\nConnection: close\r\n\r\n");
            std::string block(16384, '\0');
            // The last read falls short and fails, yet gcount still tells how much came in: 200000
            // bytes are twelve blocks of 16384 and a rest of 3392. The read after that brings
            // nothing and ends the loop.
            while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
                reply.Raw(std::string_view(block.data(), std::size_t(in.gcount())));
            }
        });
    }

    // Sets the site's address as well as the folder, so a test can show that the folder wins. The
    // host is just the name used in messages, as the base points to the local server.
    Source FolderSource() const {
        Source source;
        source.localFolder = SourceFolder();
        source.variable = "GAME_UPDATE_FROM";
        source.base = server_.Url("/downloads/game/");
        source.host = "veskgames.com";
        source.allowLocalHttp = true;
        source.key = signer_.publicKey;
        return source;
    }
    Source SiteSource() const {
        Source source = FolderSource();
        // With no local folder the updater turns to the site; everything else stays the same.
        source.localFolder.clear();
        return source;
    }
    Source Chosen() const { return GetParam() == From::Folder ? FolderSource() : SiteSource(); }

    fs::path SourceFolder() const { return scratch_ / "source"; }
    fs::path Target() const { return scratch_ / "target"; }
    void Offer(const std::string& name, const std::string& bytes) const { PutFile(SourceFolder() / name, bytes); }

    test::ScratchFolder scratch_;
    test::TestSigner signer_;
    LocalServer server_;
};

// Names the runs "Folder" and "Site", so a failure tells which source it came from.
INSTANTIATE_TEST_SUITE_P(Sources, UpdaterTest, ::testing::Values(From::Folder, From::Site),
                         [](const auto& info) { return info.param == From::Folder ? "Folder" : "Site"; });

TEST_P(UpdaterTest, FetchesAndVerifiesTheUpdateInformation) {
    Manifest release = test::ReleaseOf("new program");
    // Packs belong to the second format, so the format must be raised from the fixture's default
    // for the list to be read back.
    release.format = 2;
    release.packs = {PackFor("game_core", 2, "core")};
    Offer("game_latest.txt", signer_.Sign(release));
    Manifest fetched;
    std::string error;
    ASSERT_TRUE(FetchManifest(Chosen(), fetched, error)) << error;
    EXPECT_EQ(fetched.version, "0.6.0");
    ASSERT_EQ(fetched.packs.size(), 1u);

    std::string tampered = signer_.Sign(release);
    // The replacement has the same length, so nothing but the signature can give the change away.
    tampered.replace(tampered.find("Faster"), 6, "Slower");
    Offer("game_latest.txt", tampered);
    EXPECT_FALSE(FetchManifest(Chosen(), fetched, error));
    EXPECT_EQ(error, "the update is not signed by Vesk Games");
}

TEST_P(UpdaterTest, UpdateInformationIsCappedFromEitherSource) {
    // A signed file padded with blank lines past the cap is refused before it is read in
    // full, from a folder as from the site; one at the cap is read.
    const std::string text = signer_.Sign(test::ReleaseOf("new program"));
    Manifest fetched;
    std::string error;
    // Blank lines don't count in parsing, so the padding leaves the file valid, and its length
    // decides alone. The first file is exactly at the cap and the second is one byte over.
    Offer("game_latest.txt", text + std::string(update::kLargestManifest - text.size(), '\n'));
    EXPECT_TRUE(FetchManifest(Chosen(), fetched, error)) << error;
    Offer("game_latest.txt", text + std::string(update::kLargestManifest - text.size() + 1, '\n'));
    EXPECT_FALSE(FetchManifest(Chosen(), fetched, error));
    EXPECT_EQ(error, "the reply was too long");
}

TEST_P(UpdaterTest, MissingUpdateInformationIsNamed) {
    Manifest fetched;
    std::string error;
    // Nothing has been offered: the folder exists but is empty, and the server answers 404.
    EXPECT_FALSE(FetchManifest(Chosen(), fetched, error));
    if (GetParam() == From::Folder) {
        EXPECT_EQ(error, "no game_latest.txt in GAME_UPDATE_FROM");
        EXPECT_EQ(server_.Requests(), 0);  // a local source never asks the site
    } else {
        EXPECT_EQ(error, "veskgames.com said 404");
    }
}

TEST_P(UpdaterTest, BringsAPackInOnlyWhenItMatchesTheRelease) {
    const std::string bytes = Bytes(200000);
    const PackFile pack = PackFor("game_art", 3, bytes);
    // A download grows in the ".part" file and takes the ".new" name once it has been verified.
    // Both exist beforehand: the earlier download must outlive the failures, and the stale piece
    // must be gone after the very first case.
    const fs::path done = Target() / "game_art.dat.new";
    const fs::path part = Target() / "game_art.dat.new.part";
    PutFile(done, "an earlier download");
    PutFile(part, "a stale piece");
    std::string error;

    // A null error stands for a message that depends on the source. The good bytes must come last,
    // because success replaces the earlier download that the other cases still look for. The 'b'
    // pattern has the right size, so only its digest gives it away.
    const struct {
        std::string offered;  // empty: no such file
        const char* error;    // empty: success
    } cases[] = {
        {"", nullptr},
        {bytes + "x", "the download is bigger than it should be"},
        {bytes.substr(1), "game_art-3.dat ended early"},
        {Bytes(200000, 'b'), "game_art-3.dat doesn't match the signed release"},
        {bytes, ""},
    };
    for (const auto& c : cases) {
        // Clears what the case before offered, so a case without a file really finds none.
        fs::remove(SourceFolder() / "game_art-3.dat");
        if (!c.offered.empty()) Offer("game_art-3.dat", c.offered);
        const bool ok = DownloadPack(Chosen(), pack, Target(), {}, error);
        EXPECT_FALSE(fs::exists(part)) << c.offered.size();
        // The pointer is tested before the character, as the first case has a null error.
        if (c.error && !*c.error) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(GetFile(done), bytes);
            continue;
        }
        EXPECT_FALSE(ok);
        if (c.error) {
            EXPECT_EQ(error, c.error);
        } else if (GetParam() == From::Folder) {
            EXPECT_EQ(error, "couldn't read game_art-3.dat from GAME_UPDATE_FROM");
        } else {
            EXPECT_EQ(error, "the server said 404");
        }
        // A failed download leaves the file in its final place as it was.
        EXPECT_EQ(GetFile(done), "an earlier download");
    }
}

TEST_P(UpdaterTest, ACancelInTheLastBlockStillFails) {
    const std::string bytes = Bytes(150000);
    Offer("game_art-1.dat", bytes);
    std::uint64_t last = 0;
    std::string error;
    // The callback gets the running byte count and cancels by returning false. Here it agrees
    // until the count reaches all 150000 bytes, so the cancel comes when nothing is left to fetch
    // and must still win.
    EXPECT_FALSE(DownloadPack(Chosen(), PackFor("game_art", 1, bytes), Target(),
                              [&](std::uint64_t count) {
                                  EXPECT_GE(count, last);
                                  last = count;
                                  return count < bytes.size();
                              },
                              error));
    EXPECT_EQ(error, "cancelled");
    // Proves that the callback saw the full count; otherwise the cancel would have come from
    // somewhere else.
    EXPECT_EQ(last, bytes.size());
    // Neither the ".part" file nor a finished pack may remain.
    EXPECT_TRUE(fs::is_empty(Target()));
}

TEST_P(UpdaterTest, DownloadsTheExecutableWithProgress) {
    const std::string program = Bytes(300000);
    const Manifest release = test::ReleaseOf(program);
    Offer(release.file, program);
    std::atomic<float> progress{0};
    std::atomic<bool> cancel{false};
    fs::path path;
    std::string error;
    ASSERT_TRUE(Download(Chosen(), "Orbalune", release, Target(), progress, cancel, path, error)) << error;
    // The new program waits beside its final name, as "Orbalune.new", and not under the release's
    // file name.
    EXPECT_EQ(path, Target() / "Orbalune.new");
    EXPECT_EQ(GetFile(path), program);
    EXPECT_FLOAT_EQ(progress.load(), 1.0f);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The owner must be able to run the file, so the download has to set that permission itself.
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_FALSE(fs::exists(Target() / "Orbalune.new.part"));

    // The same size with other content, so the digest is the one check that can fail. The good
    // program from the first download must stay in place.
    Offer(release.file, Bytes(300000, 'c'));
    EXPECT_FALSE(Download(Chosen(), "Orbalune", release, Target(), progress, cancel, path, error));
    EXPECT_EQ(error, "the download doesn't match the signed release (it may have been damaged or tampered with)");
    EXPECT_EQ(GetFile(Target() / "Orbalune.new"), program);

    // Ten bytes short of the signed size, which is reported as an early end and not as a wrong
    // digest.
    Offer(release.file, program.substr(10));
    EXPECT_FALSE(Download(Chosen(), "Orbalune", release, Target(), progress, cancel, path, error));
    EXPECT_EQ(error, "the download ended early");

    // The right bytes are back on offer, so the cancel flag is the only reason left to fail.
    Offer(release.file, program);
    cancel = true;
    EXPECT_FALSE(Download(Chosen(), "Orbalune", release, Target(), progress, cancel, path, error));
    EXPECT_EQ(error, "cancelled");
    EXPECT_FALSE(fs::exists(Target() / "Orbalune.new.part"));

    // Just the folder's message is checked here, which names the variable. The flag is cleared
    // first, or the download could end as cancelled instead.
    if (GetParam() == From::Folder) {
        fs::remove(SourceFolder() / release.file);
        cancel = false;
        EXPECT_FALSE(Download(Chosen(), "Orbalune", release, Target(), progress, cancel, path, error));
        EXPECT_EQ(error, "couldn't read the release from GAME_UPDATE_FROM");
    }
}

TEST_P(UpdaterTest, HoldsOneBlockOfADownloadAtATime) {
    if (!test::AllocationWatch::Available()) GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
    // 4 MiB, sixteen times the 256 KiB limit below, so holding the whole pack at once could not go
    // unnoticed.
    const std::string bytes = Bytes(4 << 20);
    Offer("game_art-1.dat", bytes);
    const PackFile pack = PackFor("game_art", 1, bytes);
    std::string error;
    // The watch starts after the test has made its own 4 MiB of bytes and is read right after the
    // download, so that the test's buffers don't count.
    test::AllocationWatch::Start();
    const bool ok = DownloadPack(Chosen(), pack, Target(), {}, error);
    const std::size_t largest = test::AllocationWatch::Largest();
    ASSERT_TRUE(ok) << error;
    EXPECT_LT(largest, std::size_t(256 << 10));
}

TEST(FetchManifestFromSite, AnyStatusButOkIsTheSitesAnswer) {
    LocalServer server;
    server.Route("/status/", [](const ServerRequest& request, ServerReply& reply) {
        // "/status/" has 8 characters, so for "/status/404/game_latest.txt" the three from there
        // on are "404", the status to answer with.
        reply.Send(std::stoi(request.path.substr(8, 3)), "no");
    });
    // These bytes are no signed file, yet the error expected is about the length: a reply that is
    // too long is refused before its content is looked at.
    server.Route("/huge/", [](const ServerRequest&, ServerReply& reply) { reply.Send(200, Bytes(16385)); });
    Source source;
    source.host = "veskgames.com";
    source.allowLocalHttp = true;
    Manifest out;
    std::string error;
    // Even 204, a success, and 302, sent here without a place to go to, count as a refusal and are
    // reported by number.
    for (const char* status : {"404", "500", "302", "204"}) {
        source.base = server.Url("/status/" + std::string(status) + "/");
        EXPECT_FALSE(FetchManifest(source, out, error));
        EXPECT_EQ(error, "veskgames.com said " + std::string(status));
    }
    source.base = server.Url("/huge/");
    EXPECT_FALSE(FetchManifest(source, out, error));
    EXPECT_EQ(error, "the reply was too long");
    // The address is still plain http on this machine, and just the permission is withdrawn, so
    // the refusal comes from the address rule and not from the reply.
    source.allowLocalHttp = false;
    EXPECT_FALSE(FetchManifest(source, out, error));
    EXPECT_EQ(error, "only https addresses are allowed");
}

// The packs lie in two folders, and both are searched. Version 3 of game_core waits as ".new"
// beside version 2, which meets the release. The other three are wanted: game_art is at 5 where 6
// is asked for, game_audio can't be read as a pack, and game_extra is nowhere.
TEST(PacksToFetch, CountsAWaitingDownloadAsInstalled) {
    test::ScratchFolder scratch;
    const fs::path first = scratch / "one", second = scratch / "two";
    fs::create_directories(first);
    fs::create_directories(second);
    PutFile(second / "game_core.dat", PackOfVersion("game_core", 2));
    PutFile(second / "game_core.dat.new", PackOfVersion("game_core", 3));
    PutFile(first / "game_art.dat", PackOfVersion("game_art", 5));
    PutFile(first / "game_audio.dat", "not a pack");

    Manifest release;
    release.packs = {PackFor("game_core", 3, "c"), PackFor("game_art", 6, "a"), PackFor("game_audio", 1, "s"),
                     PackFor("game_extra", 1, "e")};
    std::vector<std::string> names;
    for (const PackFile& pack : PacksToFetch(release, {first, second})) names.push_back(pack.name);
    // The result keeps the release's order.
    EXPECT_EQ(names, (std::vector<std::string>{"game_art", "game_audio", "game_extra"}));
}

TEST(PacksForRequirements, ChoosesWhatTheReleaseMustSupply) {
    Manifest release;
    // Lists art twice, as versions 2 and 3, to show which entry counts.
    release.packs = {PackFor("core", 1, "x"), PackFor("art", 2, "y"), PackFor("art", 3, "z"),
                     PackFor("audio", 1, "w")};
    const std::map<std::string, std::int32_t> installed = {{"core", 1}, {"audio", 0}};
    const auto have = [&](const update::RequiredPack& need) {
        const auto found = installed.find(need.name);
        // -1 is below version 0, so a pack that isn't installed differs from one installed at
        // version 0.
        return found == installed.end() ? -1 : found->second;
    };
    std::vector<PackFile> out;
    std::string error;
    ASSERT_TRUE(update::PacksForRequirements(release, {{"core", 1}, {"art", 3}, {"audio", 1}}, have, out, error));
    // core is left out because version 1 is installed. audio is installed at 0 where 1 is needed,
    // so it has to come from the release.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "art");
    EXPECT_EQ(out[0].version, 3);  // the last of a repeated name
    EXPECT_EQ(out[1].name, "audio");

    ASSERT_TRUE(update::PacksForRequirements(release, {{"core", 1}}, {}, out, error));
    // The list held two packs before this call, so a size of one also shows that it starts afresh.
    EXPECT_EQ(out.size(), 1u);  // without the callable nothing counts as installed

    EXPECT_FALSE(update::PacksForRequirements(release, {{"core", 1}, {"art", 4}, {"music", 1}}, {}, out, error));
    // One requirement that can't be met empties the whole list, although core could have been
    // supplied. The message names both packs that fall short, not just the first.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(error, "the download site doesn't have the data this version needs yet: art 4 (the release has 3), "
                     "music 1 (not in the release)");
}

TEST(IsCurrentFile, MatchesSizeAndDigest) {
    test::ScratchFolder scratch;
    PutFile(scratch / "game", "program");
    EXPECT_TRUE(IsCurrentFile(scratch / "game", test::ReleaseOf("program")));
    EXPECT_FALSE(IsCurrentFile(scratch / "game", test::ReleaseOf("program!")));
    // The same seven letters but for a capital, so the sizes agree and the digest has to decide.
    Manifest sameSize = test::ReleaseOf("program");
    sameSize.sha512 = test::Sha512Of("Program");
    EXPECT_FALSE(IsCurrentFile(scratch / "game", sameSize));
    // The release of no bytes has size 0, so this shows that a missing file isn't taken for an
    // empty one.
    EXPECT_FALSE(IsCurrentFile(scratch / "missing", test::ReleaseOf("")));
}

TEST(IsFolderWritable, LeavesNothingBehind) {
    test::ScratchFolder scratch;
    EXPECT_EQ(WriteTestName(), ".game_write_test");
    EXPECT_TRUE(IsFolderWritable(scratch.Path()));
    // The check leaves no trial file in the folder, whose emptiness would otherwise be lost.
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
    EXPECT_FALSE(IsFolderWritable(scratch / "missing"));
    bool nextToGame = false;
    // Takes the program's path and gives back the folder it lies in, as that folder can be written
    // to; the flag reports that the download goes next to the game.
    EXPECT_EQ(DownloadFolderFor(scratch / "game", nextToGame), scratch.Path());
    EXPECT_TRUE(nextToGame);
}

}  // namespace
}  // namespace vesk::updater
