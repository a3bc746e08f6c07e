// Writing in a hostile player folder: a named pipe, a link to another of the player's files
// or a folder under each name the game writes (the file itself, its temporary file, a log),
// and the leftovers of a killed run with this very process id.
#include "engine/foundation/guarded_write.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/foundation/files.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_folders.h"
#include "engine/foundation/user_saves.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;

enum class Entry { Pipe, Link, Folder };

constexpr const char* kTheirs = "the player's own notes\n";

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the entry at the path; a link points at "notes.txt" beside the folder, which holds kTheirs.
void PutEntry(const fs::path& path, Entry entry) {
    switch (entry) {
        case Entry::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Entry::Link:
            Put(path.parent_path().parent_path() / "notes.txt", kTheirs);
            fs::create_symlink(path.parent_path().parent_path() / "notes.txt", path);
            break;
        case Entry::Folder:
            fs::create_directories(path);
            Put(path / "inside.txt", kTheirs);
            break;
    }
}

fs::file_type TypeOf(Entry entry) {
    switch (entry) {
        case Entry::Pipe: return fs::file_type::fifo;
        case Entry::Link: return fs::file_type::symlink;
        case Entry::Folder: return fs::file_type::directory;
    }
    return fs::file_type::none;
}

// No temporary file of any name is left in the folder.
bool NoTemporaryIn(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 && !entry.is_directory()) return false;
    }
    return true;
}

class GuardedWriteTest : public ::testing::Test {
protected:
    GuardedWriteTest() {
        ResetSaveReports();
        dir_ = testing::FreshFolder("guarded/user");
        notes_ = dir_.parent_path() / "notes.txt";
    }
    ~GuardedWriteTest() override { ResetSaveReports(); }

    bool NoTemporaryLeft() const { return NoTemporaryIn(dir_); }

    fs::path dir_;
    fs::path notes_;
};

// Each of these hung the write for ever (a pipe) or wrote into the link's target before.
// A temporary file under the old name is never opened; the file itself is replaced whole,
// a link to it included (its target keeps what it held); only a folder in its place stops it.
TEST_F(GuardedWriteTest, AnEntryUnderAWrittenNameIsNeverWrittenThrough) {
    struct Case {
        const char* under;  // where the entry stands: "" the file itself, else its suffix
        Entry entry;
        bool written;
    };
    const Case cases[] = {
        {".tmp", Entry::Pipe, true},  {".tmp", Entry::Link, true},  {".tmp", Entry::Folder, true},
        {"", Entry::Pipe, true},      {"", Entry::Link, true},      {"", Entry::Folder, false},
    };
    for (const Case& c : cases) {
        const int row = int(&c - cases);
        dir_ = testing::FreshFolder("guarded/user");
        const fs::path target = dir_ / "settings.ini";
        const fs::path hostile = dir_ / ("settings.ini" + std::string(c.under));
        PutEntry(hostile, c.entry);
        std::string error;
        EXPECT_EQ(WriteFileAtomic(target, "uiScale=2\n", 0600, error), c.written) << row << ": " << error;
        if (c.written) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << row;
            EXPECT_EQ(Get(target), "uiScale=2\n") << row;
        } else {
            EXPECT_EQ(error, "a folder is in its place") << row;
        }
        if (c.entry == Entry::Link) {
            EXPECT_EQ(Get(notes_), kTheirs) << row;
        }
        if (c.entry == Entry::Folder) {
            EXPECT_EQ(Get(hostile / "inside.txt"), kTheirs) << row;
        }
        EXPECT_TRUE(NoTemporaryLeft()) << row;
    }
}

// A killed run leaves its temporary files and its write check; a later run given the same
// process id (common in containers) must neither fail on them nor open them.
TEST_F(GuardedWriteTest, LeftoversOfAKilledRunWithThisProcessIdStopNothing) {
    const std::string pid = std::to_string(::getpid());
    for (int n = 0; n < 64; ++n) {
        for (const char* name : {"settings.ini", ".write-check"}) {
            const fs::path left = dir_ / (name + std::string(".") + pid + "-" + std::to_string(n) + ".tmp");
            if (n % 4 == 3) {
                PutEntry(left, Entry::Folder);
            } else if (n % 4 == 2) {
                PutEntry(left, Entry::Pipe);
            } else if (n % 4 == 1) {
                ASSERT_NO_FATAL_FAILURE(PutEntry(left, Entry::Link));
            } else {
                Put(left, "left by a killed run");
            }
        }
    }
    Put(dir_ / (".write-check-" + pid), "left by an older version");
    EXPECT_EQ(FolderWriteProblem(dir_), "");
    std::string error;
    EXPECT_TRUE(WriteFileAtomic(dir_ / "settings.ini", "x", 0666, error)) << error;
    EXPECT_EQ(Get(dir_ / "settings.ini"), "x");
    EXPECT_EQ(Get(notes_), kTheirs);
}

// Writes past a file size limit of 4 KB in a child process, and ends it 0 when the write
// failed, said why on standard error and left the old file and no temporary file.
[[noreturn]] void WritePastTheLimit(const fs::path& target, bool (*noTemporaryLeft)(const fs::path&)) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit capped{};
    capped.rlim_cur = capped.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &capped);
    std::string error;
    const bool written = WriteFileAtomic(target, std::string(64 * 1024, 'n'), 0666, error);
    std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(!written && Get(target) == "old content" && noTemporaryLeft(target.parent_path()) ? 0 : 1);
}

// "ulimit -f" ended the game with SIGXFSZ; now the write fails and says why.
TEST_F(GuardedWriteTest, AWritePastTheFileSizeLimitFailsAndSaysWhy) {
    const fs::path target = dir_ / "game.json";
    Put(target, "old content");
    EXPECT_EXIT(WritePastTheLimit(target, &NoTemporaryIn), ::testing::ExitedWithCode(0),
                "it would pass the system's limit on file sizes");
}

// A log is written only when it is a plain file (a link is never followed, a pipe never waited
// on), and not at all while this copy saves nothing.
TEST_F(GuardedWriteTest, ALogIsWrittenOnlyAsAPlainFileByTheCopyThatSaves) {
    struct Case {
        const char* what;
        int entry;            // -1 a plain file holding "old", -2 nothing, else an Entry
        bool refused;         // saves are refused
        const char* why;      // empty when opened
    };
    const Case cases[] = {
        {"plain", -1, false, ""},
        {"missing", -2, false, ""},
        {"pipe", int(Entry::Pipe), false, "it isn't a plain file"},
        {"link", int(Entry::Link), false, "it isn't a plain file"},
        {"folder", int(Entry::Folder), false, "a folder is in its place"},
        {"second copy", -1, true, "another copy is running"},
    };
    for (const Case& c : cases) {
        dir_ = testing::FreshFolder("guarded/user");
        const fs::path log = dir_ / "startup.log";
        if (c.entry == -1) Put(log, "old lines of the first copy\n");
        if (c.entry >= 0) PutEntry(log, Entry(c.entry));
        RefuseSaves(c.refused ? "another copy is running" : "");
        for (const LogStart start : {LogStart::Empty, LogStart::Append}) {
            std::string why;
            std::FILE* file = OpenLogFile(log, start, why);
            EXPECT_EQ(why, c.why) << c.what;
            EXPECT_EQ(file != nullptr, std::string(c.why).empty()) << c.what;
            if (file != nullptr) {
                std::fputs("line\n", file);
                std::fclose(file);
            }
        }
        if (std::string(c.why).empty()) {
            EXPECT_EQ(Get(log), "line\nline\n") << c.what;
        }
        if (c.refused) {
            EXPECT_EQ(Get(log), "old lines of the first copy\n") << c.what;
        }
        if (c.entry >= 0) {
            EXPECT_EQ(fs::symlink_status(log).type(), TypeOf(Entry(c.entry))) << c.what;
        }
        if (c.entry == int(Entry::Link)) {
            EXPECT_EQ(Get(notes_), kTheirs) << c.what;
        }
    }
}

}  // namespace
}  // namespace vesk
