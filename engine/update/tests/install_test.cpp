// The executable swap in a scratch folder: the ".old" names, failures midway that leave a
// working program at its path, the "--install-update" process mode, removing old files
// and the elevated step's outcomes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/foundation/tests/pack_test_support.h"
#include "engine/update/install.h"
#include "engine/update/tests/release_fixture.h"
#include "engine/update/updater.h"

namespace vesk::updater {
namespace {

namespace fs = std::filesystem;
using test::GetFile;
using test::PutFile;

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        PutFile(Exe(), "old program");
        fs::permissions(Exe(), fs::perms(0755));
        PutFile(New(), "new program");
        fs::permissions(New(), fs::perms(0644));
        PutFile(ReleaseInfoPath(New()), signer_.Sign(test::ReleaseOf("new program")));
    }

    fs::path Exe() const { return scratch_ / "Game"; }
    fs::path New() const { return scratch_ / "Game.new"; }
    fs::path Old(int number = 1) const {
        return scratch_ / ("Game.old" + (number > 1 ? std::to_string(number) : std::string()));
    }
    // An old name that can't be deleted: a folder that holds something.
    void Lock(const fs::path& path) const { PutFile((fs::create_directories(path), path / "in-use"), "x"); }
    InstallMode Mode() {
        InstallMode mode;
        mode.executable = Exe();
        mode.startRemover = [this](const fs::path& exe) {
            removerStartedFor_ = exe;
            return true;
        };
        mode.tries = 3;
        mode.waitMs = 1;
        mode.key = signer_.publicKey;
        mode.runningVersion = "0.5.0";
        return mode;
    }
    // Runs the process mode, keeping why it refused or failed.
    int RunMode(const std::string& argument, const InstallMode& mode) { return RunInstallUpdateWith(mode, argument, why_); }
    int RunMode(const std::string& argument) { return RunMode(argument, Mode()); }

    test::TestSigner signer_;
    test::ScratchFolder scratch_;
    fs::path removerStartedFor_;
    std::string error_;
    std::string why_;
};

TEST_F(InstallTest, SwapsTheNewProgramIn) {
    PutFile(Old(), "a deletable leftover");
    ASSERT_EQ(InstallAt(Exe(), New(), error_), kInstalled) << error_;
    EXPECT_EQ(GetFile(Exe()), "new program");
    EXPECT_EQ(GetFile(Old()), "old program");
    EXPECT_FALSE(fs::exists(New()));
    EXPECT_EQ(fs::status(Exe()).permissions() & fs::perms(0777), fs::perms(0755));  // runnable like the old one
}

TEST_F(InstallTest, FindsAFreeOldName) {
    const struct {
        int locked;    // .old, then .old2 ... up to this many are locked
        int expected;  // the name the running program moves to
    } cases[] = {{1, 2}, {2, 3}, {10, 11}};
    for (const auto& c : cases) {
        fs::remove_all(scratch_.Path());
        fs::create_directories(scratch_.Path());
        SetUp();
        for (int i = 1; i <= c.locked; ++i) Lock(Old(i));
        ASSERT_EQ(InstallAt(Exe(), New(), error_), kInstalled) << c.locked << ": " << error_;
        EXPECT_EQ(GetFile(Old(c.expected)), "old program") << c.locked;
        EXPECT_EQ(GetFile(Exe()), "new program") << c.locked;
    }
}

TEST_F(InstallTest, EveryOldNameLockedLeavesTheProgramInPlace) {
    for (int i = 1; i <= 49; ++i) Lock(Old(i));
    EXPECT_EQ(InstallAt(Exe(), New(), error_), kInstallFailed);
    EXPECT_EQ(error_, "couldn't rename the running game (error " + std::to_string(EEXIST) + ")");
    EXPECT_EQ(GetFile(Exe()), "old program");
    EXPECT_EQ(GetFile(New()), "new program");
}

TEST_F(InstallTest, AFailedSecondMoveMovesTheProgramBack) {
    fs::remove(New());
    EXPECT_EQ(InstallAt(Exe(), New(), error_), kInstallFailed);
    EXPECT_EQ(error_, "couldn't move the new version into place (error " + std::to_string(ENOENT) + ")");
    EXPECT_EQ(GetFile(Exe()), "old program");
    EXPECT_FALSE(fs::exists(Old()));
}

TEST_F(InstallTest, NoRightsIsItsOwnAnswer) {
    // The folder may not be written by whoever installs: as the superuser may write
    // anywhere, a child process gives up its rights first.
    fs::permissions(scratch_.Path(), fs::perms(0555));
    int result = -1;
    if (::geteuid() != 0) {
        result = InstallAt(Exe(), New(), error_);
    } else {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            std::string error;
            ::_exit(InstallAt(Exe(), New(), error));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    }
    fs::permissions(scratch_.Path(), fs::perms(0755));
    EXPECT_EQ(result, kNoRights);
    EXPECT_EQ(GetFile(Exe()), "old program");
    EXPECT_EQ(GetFile(New()), "new program");
}

TEST_F(InstallTest, TheProcessModeSwapsOnlyThisProgramsNewFile) {
    PutFile(scratch_ / "Other.new", "x");
    const struct {
        std::string argument;
        int code;
    } refused[] = {
        {"", 2},
        {(scratch_ / "Other.new").string(), 2},
        {(scratch_ / "Game").string(), 2},
        {(scratch_ / "Game.NEW").string(), 2},
        {"Game.new", 2},  // relative to the working folder, which is elsewhere
    };
    for (const auto& c : refused) {
        EXPECT_EQ(RunMode(c.argument), c.code) << c.argument;
        EXPECT_EQ(why_, "it isn't this program's Game.new file") << c.argument;
        EXPECT_EQ(GetFile(Exe()), "old program") << c.argument;
    }
    EXPECT_TRUE(removerStartedFor_.empty());

    // Another spelling of the same file is the same file.
    const std::string roundabout = (scratch_ / "sub" / ".." / "Game.new").string();
    fs::create_directories(scratch_ / "sub");
    EXPECT_EQ(RunMode(roundabout), 0);
    EXPECT_EQ(GetFile(Exe()), "new program");
    EXPECT_EQ(removerStartedFor_, Exe());
    EXPECT_EQ(RunMode(New().string()), 2);  // it's gone now
}

TEST_F(InstallTest, TheProcessModeSwapsOnlyTheSignedRelease) {
    // The file beside the game must be the one the signed information describes: the
    // step may run as an administrator and would otherwise install whatever lies there.
    const test::TestSigner otherSigner = [] {
        test::TestSigner other;
        std::array<std::uint8_t, 32> seed{};
        seed.fill(7);
        update::KeyPairFromSeed(seed, other.publicKey, other.secretKey);
        return other;
    }();
    update::Manifest longer = test::ReleaseOf("new program");
    longer.size += 1;
    const auto release = [&](const char* version) {
        update::Manifest manifest = test::ReleaseOf("new program");
        manifest.version = version;
        return signer_.Sign(manifest);
    };
    const std::string signedRelease = signer_.Sign(test::ReleaseOf("new program"));
    const std::string notSigned = "it isn't the signed release's file";
    const struct {
        const char* what;
        std::string newBytes;
        std::string info;  // "-" leaves no information
        std::string why;
        const char* seen = "";  // the newest version the download site offered before
    } refused[] = {
        {"changed bytes", "new progrAm", signedRelease, notSigned},
        {"a longer file", "new program!", signedRelease, notSigned},
        {"no information", "new program", "-", notSigned},
        {"another key", "new program", otherSigner.Sign(test::ReleaseOf("new program")), notSigned},
        {"a size that isn't the file's", "new program", signer_.Sign(longer), notSigned},
        {"information too long", "new program", signedRelease + std::string(20000, '\n'), notSigned},
        // A signed release that is older than the running program, or than one offered since.
        {"an older release", "new program", release("0.4.0"), "version 0.4.0 isn't newer than this program's 0.5.0"},
        {"the running release", "new program", release("0.5.0"), "version 0.5.0 isn't newer than this program's 0.5.0"},
        {"older than one offered since", "new program", release("0.6.0"),
         "version 0.6.0 is older than 0.7.0, which the download site has offered already", "0.7.0"},
    };
    for (const auto& c : refused) {
        PutFile(New(), c.newBytes);
        fs::remove(ReleaseInfoPath(New()));
        if (c.info != "-") PutFile(ReleaseInfoPath(New()), c.info);
        InstallMode mode = Mode();
        mode.highestSeen = c.seen;
        why_.clear();
        EXPECT_EQ(RunMode(New().string(), mode), 2) << c.what;
        EXPECT_EQ(why_, c.why) << c.what;
        EXPECT_EQ(GetFile(Exe()), "old program") << c.what;
        EXPECT_EQ(GetFile(New()), c.newBytes) << c.what;
        EXPECT_EQ(fs::exists(ReleaseInfoPath(New())), c.info != "-") << c.what;
        EXPECT_FALSE(fs::exists(Old())) << c.what;
    }
    EXPECT_TRUE(removerStartedFor_.empty());

    // The newest release offered is taken, over the running one.
    PutFile(New(), "new program");
    PutFile(ReleaseInfoPath(New()), signedRelease);
    InstallMode mode = Mode();
    mode.highestSeen = "0.6.0";
    EXPECT_EQ(RunMode(New().string(), mode), 0) << why_;
    EXPECT_EQ(GetFile(Exe()), "new program");
    EXPECT_FALSE(fs::exists(ReleaseInfoPath(New())));
}

TEST_F(InstallTest, TheProcessModeSwapsNoLink) {
    // The new file's name holding a link to some other file, that file would become the
    // program, with an administrator's rights.
    PutFile(scratch_ / "elsewhere", "not the program");
    fs::remove(New());
    fs::create_symlink(scratch_ / "elsewhere", New());
    EXPECT_EQ(RunMode(New().string()), 2);
    EXPECT_EQ(RunMode((scratch_ / "elsewhere").string()), 2);
    EXPECT_EQ(GetFile(Exe()), "old program");
    EXPECT_FALSE(fs::is_symlink(Exe()));
}

TEST_F(InstallTest, TheProcessModeReportsAFailedSwap) {
    for (int i = 1; i <= 49; ++i) Lock(Old(i));
    EXPECT_EQ(RunMode(New().string()), 3);
    EXPECT_EQ(GetFile(Exe()), "old program");
    EXPECT_TRUE(removerStartedFor_.empty());
}

TEST_F(InstallTest, OnlyTheOldNamesAnInstallMakesAreDeleted) {
    PutFile(Old(), "x");
    PutFile(Old(2), "x");
    PutFile(Old(49), "x");
    // Files of the player's that merely begin like an old name stay.
    const char* kept[] = {"Game.older-notes", "Game.older-notes.txt", "GAME.OLD2", "Game.old0", "Game.old1",
                          "Game.old50", "Game.old2.txt", "Gamer.old"};
    for (const char* name : kept) PutFile(scratch_ / name, "keep");
    Lock(Old(3));
    EXPECT_EQ(ListOldFilesOf(Exe()), (std::vector<fs::path>{Old(), Old(2), Old(3), Old(49)}));
    EXPECT_EQ(RunMode("--remove-old"), 0);
    EXPECT_EQ(ListOldFilesOf(Exe()), std::vector<fs::path>{Old(3)});  // the locked one stays for the next start
    for (const char* name : kept) EXPECT_EQ(GetFile(scratch_ / name), "keep") << name;
    EXPECT_TRUE(DeleteOldFile(scratch_ / "never-there"));
    EXPECT_FALSE(DeleteOldFile(Old(3)));
    EXPECT_EQ(DeleteOldFilesRetrying({Old(3), scratch_ / "Gamer.old"}, 2, 1), std::vector<fs::path>{Old(3)});
}

TEST_F(InstallTest, TheElevatedStepsOutcomes) {
    const struct {
        std::vector<std::string> elevate;
        bool ok;
        const char* error;
    } cases[] = {
        {{"/bin/true"}, true, ""},
        {{"/bin/false"}, false, "the administrator step couldn't swap the files"},
        {{"/bin/sh", "-c", "exit 3"}, false, "the administrator step couldn't swap the files"},
        {{"/bin/sh", "-c", "exit 126"}, false, "the system didn't allow the update (it needs an administrator)"},
        {{"/bin/sh", "-c", "kill -9 $$"}, false, "the administrator step couldn't swap the files"},
        {{(scratch_ / "no-such-helper").string()}, false,
         "the system didn't allow the update (it needs an administrator)"},
    };
    for (const auto& c : cases) {
        error_.clear();
        EXPECT_EQ(InstallElevatedWith(c.elevate, Exe(), New(), error_), c.ok) << c.elevate[0];
        EXPECT_EQ(error_, c.error) << c.elevate.back();
    }
}

// The elevated step runs in the administrator's home: the player's newest version seen is
// handed to it, and the step holds the release to the higher of that and its own.
TEST_F(InstallTest, TheElevatedStepIsHandedThePlayersNewestVersionSeen) {
    const fs::path said = scratch_ / "arguments.txt";
    const std::vector<std::string> elevate = {"/bin/sh", "-c", "echo \"$@\" > '" + said.string() + "'", "sh"};
    ASSERT_TRUE(InstallElevatedWith(elevate, Exe(), New(), error_, "2.4.0")) << error_;
    EXPECT_EQ(GetFile(said), Exe().string() + " --install-update " + New().string() + " --seen 2.4.0\n");
    ASSERT_TRUE(InstallElevatedWith(elevate, Exe(), New(), error_));
    EXPECT_EQ(GetFile(said), Exe().string() + " --install-update " + New().string() + "\n");

    const struct {
        std::vector<std::string> arguments;
        const char* own;
        const char* highest;
    } cases[] = {
        {{"Game.new", "--seen", "2.4.0"}, "", "2.4.0"},
        {{"Game.new", "--seen", "2.4.0"}, "2.10.0", "2.10.0"},
        {{"Game.new", "--seen", "3.0"}, "2.10.0", "3.0"},
        {{"Game.new", "--seen", "not a version"}, "1.0", "1.0"},
        {{"Game.new"}, "1.0", "1.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(HighestSeenFor(c.arguments, c.own), c.highest) << c.arguments.back();
}

TEST(ManualInstallText, SaysWhatToRename) {
    EXPECT_EQ(ManualInstallTextFor("/opt/orbalune/Orbalune", "/home/p/Downloads/Orbalune.new"),
              "To install it by hand: close the game, delete (or rename) Orbalune, and rename Orbalune.new to "
              "Orbalune. The new file is in /home/p/Downloads.");
}

}  // namespace
}  // namespace vesk::updater
