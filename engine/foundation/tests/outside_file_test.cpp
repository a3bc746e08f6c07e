#include "engine/foundation/outside_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/foundation/set_aside.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/user_documents.h"
#include "engine/foundation/tests/user_home_fixture.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;

enum class Put { Plain, Pipe, ZeroLink, Folder, OverCap, AtCap, Missing };

// Puts an entry of the kind at the path; an over-cap file is sparse, so next to nothing is written.
void PutEntry(const fs::path& path, Put put, FileKind kind) {
    switch (put) {
        case Put::Plain: std::ofstream(path) << "key=value\n"; break;
        case Put::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Put::ZeroLink: fs::create_symlink("/dev/zero", path); break;
        case Put::Folder: fs::create_directory(path); break;
        case Put::OverCap:
        case Put::AtCap:
            std::ofstream(path).close();
            fs::resize_file(path, MaxBytes(kind) + (put == Put::OverCap ? 1 : 0));
            break;
        case Put::Missing: break;
    }
}

// Each row would hang (a pipe), grow without end (a device) or take the memory (a huge
// file) without the guard; each gives its sentence naming the file at once instead.
TEST(OutsideFileTest, OnlyAPlainFileWithinItsKindsCapIsRead) {
    struct Case {
        Put put;
        FileKind kind;
        ReadStatus status;
        const char* sentence;
    };
    const Case cases[] = {
        {Put::Plain, FileKind::Settings, ReadStatus::Read, ""},
        {Put::Missing, FileKind::Settings, ReadStatus::Missing, ""},
        {Put::Pipe, FileKind::Settings, ReadStatus::Refused, "f can't be read: it isn't a plain file"},
        {Put::ZeroLink, FileKind::SavedGame, ReadStatus::Refused, "f can't be read: it isn't a plain file"},
        {Put::Folder, FileKind::Layout, ReadStatus::Refused, "f can't be read: it isn't a plain file"},
        {Put::OverCap, FileKind::Settings, ReadStatus::Refused,
         "f can't be read: it's bigger than 4 MB, the most a settings file may hold"},
        {Put::OverCap, FileKind::Layout, ReadStatus::Refused,
         "f can't be read: it's bigger than 256 KB, the most a window layout may hold"},
        {Put::OverCap, FileKind::SavedGame, ReadStatus::Refused,
         "f can't be read: it's bigger than 16 MB, the most a saved game may hold"},
        {Put::AtCap, FileKind::Layout, ReadStatus::Read, ""},
    };
    for (const Case& c : cases) {
        const fs::path folder = testing::FreshFolder("outside");
        const fs::path path = folder / "f";
        PutEntry(path, c.put, c.kind);
        std::string text = "old";
        const OutsideRead read = ReadOutsideFile(path, c.kind, text);
        const int row = int(&c - cases);
        EXPECT_EQ(read.status, c.status) << row;
        EXPECT_EQ(read.Sentence(), c.sentence) << row;
        const std::size_t size = c.put == Put::AtCap ? MaxBytes(c.kind) : c.put == Put::Plain ? 10 : 0;
        EXPECT_EQ(text.size(), size) << row;
    }
}

// A file it may not open is there all the same: the sentence says why.
TEST(OutsideFileTest, AFileThatCantBeOpenedIsNamed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens every file";
    const fs::path path = testing::FreshFolder("outside") / "locked.ini";
    std::ofstream(path) << "x";
    fs::permissions(path, fs::perms::none);
    std::string text;
    const OutsideRead read = ReadOutsideFile(path, FileKind::Settings, text);
    EXPECT_EQ(read.status, ReadStatus::Failed);
    EXPECT_EQ(read.Sentence(), "locked.ini can't be read: permission denied");
}

// An entry that couldn't be read is moved aside whole, the older one kept beside it whatever
// either is, so the next save goes to a fresh file and the player keeps what was there.
TEST(OutsideFileTest, SettingAsideKeepsTheEntryAndTheOlderOne) {
    const fs::path folder = testing::FreshFolder("aside");
    const fs::path path = folder / "settings.ini";
    const fs::path aside = folder / "settings.ini.bad";
    std::ofstream(aside) << "older";
    int n = 0;
    for (const Put put : {Put::Pipe, Put::ZeroLink, Put::Folder}) {
        PutEntry(path, put, FileKind::Settings);
        const fs::file_status before = fs::symlink_status(path);
        const fs::file_status older = fs::symlink_status(aside);
        const SetAside moved = SetAsideEntry(path);
        EXPECT_TRUE(moved.Moved()) << int(put) << ": " << moved.error;
        EXPECT_EQ(moved.older, folder / ("settings.ini.bad." + std::to_string(++n))) << int(put);
        EXPECT_EQ(fs::symlink_status(moved.older).type(), older.type()) << int(put);
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << int(put);
        EXPECT_EQ(fs::symlink_status(aside).type(), before.type()) << int(put);
    }
    EXPECT_FALSE(SetAsideEntry(folder / "missing").Moved());
}

// Every kind has a cap of its own, and the sentences name each kind.
TEST(OutsideFileTest, EveryKindHasACapAndAName) {
    for (int k = 0; k <= int(FileKind::Archive); ++k) {
        EXPECT_GT(MaxBytes(FileKind(k)), 0u) << k;
        EXPECT_STRNE(KindName(FileKind(k)), "a file") << k;
    }
}

// The player's settings go through the guard: a pipe in place of settings.ini is named
// and the defaults stay.
TEST(OutsideFileTest, SettingsSayWhatTheyFound) {
    testing::PrivateHome();
    const fs::path file = UserDataPath(UserDataKind::Settings, "settings.ini");
    fs::remove_all(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    Settings settings;
    EXPECT_EQ(settings.Load(), "settings.ini can't be read: it isn't a plain file");
    EXPECT_EQ(settings.uiScale, Settings().uiScale);
    fs::remove(file);
    EXPECT_EQ(settings.Load(), "");
}

}  // namespace
}  // namespace vesk
