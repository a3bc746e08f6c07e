// Saving the player's files: the reasons a save fails, the news of each failure told once
// until that file saves again, the failed saves tried again, a copy that must not save, a
// damaged file set aside, the user folder's lock and the user folder that has no place.
#include "engine/foundation/user_saves.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/foundation/files.h"
#include "engine/foundation/folder_lock.h"
#include "engine/foundation/set_aside.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_folders.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserSavesTest : public ::testing::Test {
protected:
    UserSavesTest() {
        testing::PrivateHome();
        ResetSaveReports();
        dir_ = testing::FreshFolder("user_saves");
        settings_ = UserDataPath(UserDataKind::Settings, "saves-test.ini");
        std::error_code ignored;
        fs::remove_all(settings_, ignored);
    }
    ~UserSavesTest() override {
        ResetSaveReports();
        std::error_code ignored;
        fs::remove_all(settings_, ignored);
    }
    fs::path dir_;
    fs::path settings_;
};

TEST_F(UserSavesTest, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // puts the obstacle where the file goes
        const char* reason;
    };
    const Case cases[] = {
        {"a folder with files in its place", [](const fs::path& p) { fs::create_directories(p / "inner"); },
         "a folder is in its place"},
        {"an empty folder in its place", [](const fs::path& p) { fs::create_directories(p); },
         "a folder is in its place"},
        {"its folder missing", [](const fs::path&) {}, "its folder couldn't be made"},
    };
    for (const Case& c : cases) {
        const fs::path target = std::string(c.what) == "its folder missing" ? dir_ / "none" / "save.json"
                                                                            : dir_ / "save.json";
        fs::remove_all(dir_ / "save.json");
        c.make(target);
        std::string error;
        EXPECT_FALSE(WriteFileAtomic(target, "new", 0666, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_FALSE(fs::exists(fs::path(target.string() + ".tmp"))) << c.what;
    }
    EXPECT_EQ(WriteFailureText(ENOSPC), "the disk is full");
    EXPECT_EQ(WriteFailureText(EROFS), "the disk is read-only");
    EXPECT_EQ(WriteFailureText(EIO), "input/output error");
}

TEST_F(UserSavesTest, AFailureIsToldOnceUntilThatFileSavesAgain) {
    fs::create_directories(settings_ / "inner");
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "one"));
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "two"));
    std::vector<SaveFailure> news = TakeSaveNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].name, "saves-test.ini");
    EXPECT_EQ(news[0].reason, "a folder is in its place");
    EXPECT_TRUE(TakeSaveNews().empty()) << "told once";

    // Tried again with the newest bytes: still failing says nothing more; once the obstacle
    // is gone the retry saves them, and a later failure is news again.
    EXPECT_FALSE(RetryFailedSaves());
    EXPECT_TRUE(TakeSaveNews().empty());
    fs::remove_all(settings_);
    EXPECT_TRUE(RetryFailedSaves());
    EXPECT_EQ(Get(settings_), "two");
    EXPECT_TRUE(RetryFailedSaves()) << "nothing left to save";
    fs::remove(settings_);
    fs::create_directories(settings_ / "inner");
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "three"));
    EXPECT_EQ(TakeSaveNews().size(), 1u);
}

TEST_F(UserSavesTest, FailuresToldAtStartAreNotToldAgainUntilASaveSucceeds) {
    fs::create_directories(settings_ / "inner");
    NoteSavesToldAtStart();
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "one"));
    EXPECT_TRUE(TakeSaveNews().empty());
    ASSERT_TRUE(WriteUserFile(UserDataKind::Settings, "saves-test-other.ini", "fine"));
    fs::remove(UserDataPath(UserDataKind::Settings, "saves-test-other.ini"));
    EXPECT_FALSE(WriteUserFile(UserDataKind::Replays, "../x", "unsafe name"));
    const std::vector<SaveFailure> news = TakeSaveNews();
    ASSERT_EQ(news.size(), 1u) << "the first failure stays told; the new one is news";
    EXPECT_EQ(news[0].reason, "its name can't be used");
}

TEST_F(UserSavesTest, ACopyThatMustNotSaveWritesAndDeletesNothing) {
    Put(settings_, "the first copy's");
    RefuseSaves("another copy is running");
    EXPECT_EQ(SavesRefused(), "another copy is running");
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "the second copy's"));
    EXPECT_FALSE(RemoveUserFile(UserDataKind::Settings, "saves-test.ini"));
    EXPECT_TRUE(TakeSaveNews().empty()) << "a refused save is no failure";
    EXPECT_EQ(Get(settings_), "the first copy's");
    RefuseSaves("");
    EXPECT_TRUE(RemoveUserFile(UserDataKind::Settings, "saves-test.ini"));
    EXPECT_FALSE(fs::exists(settings_));
}

// The damaged entry goes to "<name>.bad" whatever it and an older "<name>.bad" are; the
// older one is kept under a numbered name, never deleted, and what was kept is named.
TEST_F(UserSavesTest, ADamagedFileIsSetAsideKeepingAnOlderOneOfAnyKind) {
    struct Case {
        const char* what;
        bool folder;       // the damaged entry is a folder
        int older;         // 0 none, 1 an older file, 2 an older folder with files, 3 a link
        int numbered;      // numbered older copies already there
        const char* words;
    };
    const Case cases[] = {
        {"a file", false, 0, 0, "kept as game.json.bad"},
        {"a file over an older file", false, 1, 0, "kept as game.json.bad (the older copy as game.json.bad.1)"},
        {"a file over an older folder", false, 2, 0, "kept as game.json.bad (the older copy as game.json.bad.1)"},
        {"a file over an older link", false, 3, 0, "kept as game.json.bad (the older copy as game.json.bad.1)"},
        {"a folder over an older file", true, 1, 0, "kept as game.json.bad (the older copy as game.json.bad.1)"},
        {"a folder over an older folder", true, 2, 2, "kept as game.json.bad (the older copy as game.json.bad.3)"},
        {"a folder", true, 0, 0, "kept as game.json.bad"},
    };
    const fs::path damaged = dir_ / "game.json";
    const fs::path bad = dir_ / "game.json.bad";
    for (const Case& c : cases) {
        dir_ = testing::FreshFolder("user_saves");
        if (c.older == 1) Put(bad, "older");
        if (c.older == 2) {
            fs::create_directories(bad);
            Put(bad / "old", "older");
        }
        if (c.older == 3) fs::create_symlink("game.json.bad.target", bad);
        for (int n = 1; n <= c.numbered; ++n) Put(dir_ / ("game.json.bad." + std::to_string(n)), "kept");
        if (c.folder) {
            fs::create_directories(damaged);
            Put(damaged / "note", "newest");
        } else {
            Put(damaged, "newest");
        }
        const SetAside aside = SetAsideEntry(damaged);
        ASSERT_TRUE(aside.Moved()) << c.what << ": " << aside.error;
        EXPECT_EQ(aside.kept, bad) << c.what;
        EXPECT_EQ(aside.KeptWords(false), c.words) << c.what;
        EXPECT_EQ(aside.KeptWords(true).find(bad.string()), 8u) << c.what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(damaged))) << c.what;
        EXPECT_EQ(Get(c.folder ? bad / "note" : bad), "newest") << c.what;
        if (c.older == 1) {
            EXPECT_EQ(Get(aside.older), "older") << c.what;
        }
        if (c.older == 2) {
            EXPECT_EQ(Get(aside.older / "old"), "older") << c.what;
        }
        if (c.older == 3) {
            EXPECT_TRUE(fs::is_symlink(aside.older)) << c.what;
        }
        for (int n = 1; n <= c.numbered; ++n) EXPECT_EQ(Get(dir_ / ("game.json.bad." + std::to_string(n))), "kept");
    }
}

// Nothing is moved when nothing is there, when every numbered name is taken, or while this
// copy saves nothing; each says why and leaves every entry where it was.
TEST_F(UserSavesTest, ADamagedFileThatCantBeSetAsideSaysWhyAndStays) {
    struct Case {
        const char* what;
        bool there;
        int numbered;
        const char* refused;
        const char* error;
    };
    const Case cases[] = {
        {"missing", false, 0, "", "it's gone"},
        {"every older name taken", true, kMostOlderCopies, "", "there are 99 older copies beside it already"},
        {"a second copy running", true, 0, "another copy is running", "another copy is running"},
    };
    for (const Case& c : cases) {
        dir_ = testing::FreshFolder("user_saves");
        const fs::path damaged = dir_ / "settings.ini";
        if (c.there) Put(damaged, "damaged");
        Put(dir_ / "settings.ini.bad", "older");
        for (int n = 1; n <= c.numbered; ++n) Put(dir_ / ("settings.ini.bad." + std::to_string(n)), "kept");
        RefuseSaves(c.refused);
        const SetAside aside = SetAsideEntry(damaged);
        RefuseSaves("");
        EXPECT_FALSE(aside.Moved()) << c.what;
        EXPECT_EQ(aside.error, c.error) << c.what;
        if (c.there) {
            EXPECT_EQ(Get(damaged), "damaged") << c.what;
        }
        EXPECT_EQ(Get(dir_ / "settings.ini.bad"), "older") << c.what;
    }
}

// A damaged document that couldn't be set aside stays where it is: no save writes over it
// and none deletes it, until the reports start afresh.
TEST_F(UserSavesTest, ADocumentKeptUnsavedIsNeitherWrittenOverNorDeleted) {
    Put(settings_, "damaged");
    KeepUnsaved(settings_);
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "fresh"));
    EXPECT_FALSE(RemoveUserFile(UserDataKind::Settings, "saves-test.ini"));
    EXPECT_EQ(Get(settings_), "damaged");
    EXPECT_TRUE(WriteUserFile(UserDataKind::Settings, "saves-test-other.ini", "fine")) << "only that one";
    fs::remove(UserDataPath(UserDataKind::Settings, "saves-test-other.ini"));
    ResetSaveReports();
    EXPECT_TRUE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "fresh"));
}

// A copy that couldn't take the folder's lock at start (the folder took no files then) takes
// it before each save: a save goes ahead once it holds it, none while it can't be taken, and
// every save is refused once another copy turns out to hold it.
TEST_F(UserSavesTest, SavesThatNeedTheFolderLockTakeItFirst) {
    UnlockFolder();
    const fs::path lockFile = UserFolder() / kFolderLockName;
    fs::remove_all(lockFile);
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
    SavesNeedFolderLock(true);
    EXPECT_FALSE(WriteUserFile(UserDataKind::Settings, "saves-test.ini", "while unsure"));
    EXPECT_FALSE(RemoveUserFile(UserDataKind::Settings, "saves-test.ini"));
    const std::vector<SaveFailure> news = TakeSaveNews();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].reason, "running.lock can't be opened: it isn't a plain file");
    EXPECT_FALSE(fs::exists(settings_));

    // Another copy takes the folder meanwhile: from then on nothing is saved.
    fs::remove(lockFile);
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(RetryFailedSaves());
    EXPECT_EQ(SavesRefused(), kAnotherCopySaves);
    EXPECT_FALSE(fs::exists(settings_));

    // Or no other copy does: the lock is taken and the save retried goes ahead.
    ::close(other);
    RefuseSaves("");
    SavesNeedFolderLock(true);
    EXPECT_TRUE(RetryFailedSaves());
    EXPECT_EQ(Get(settings_), "while unsure");
    UnlockFolder();
    fs::remove(lockFile);
}

// A document removed on purpose (the player started afresh, the level ended) is forgotten
// with its failed save: no retry writes it back.
TEST_F(UserSavesTest, ARemovedDocumentIsNotWrittenBackByARetry) {
    const fs::path saved = UserDataPath(UserDataKind::Autosave, "retry-test.json");
    fs::create_directories(saved / "inner");
    EXPECT_FALSE(WriteUserFile(UserDataKind::Autosave, "retry-test.json", "level 1"));
    fs::remove_all(saved);
    RemoveUserFile(UserDataKind::Autosave, "retry-test.json");
    EXPECT_TRUE(RetryFailedSaves());
    EXPECT_FALSE(fs::exists(saved));
}

TEST_F(UserSavesTest, TheFolderLockIsHeldByOneProcess) {
    const fs::path lockFile = dir_ / kFolderLockName;
    // Another process's lock is an open file of its own with flock on it.
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(LockFolder(dir_), FolderLock::HeldByAnother);
    ::close(other);
    EXPECT_EQ(LockFolder(dir_), FolderLock::Taken);
    EXPECT_EQ(LockFolder(dir_), FolderLock::Taken) << "held already";
    const int again = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_NE(::flock(again, LOCK_EX | LOCK_NB), 0) << "others find it held";
    UnlockFolder();
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "let go";
    ::close(again);
    EXPECT_EQ(LockFolder(fs::path()), FolderLock::Unavailable);
    EXPECT_EQ(LockFolder(dir_ / "missing"), FolderLock::Unavailable);
}

// A lock file every copy agrees on is a plain file: through a link another copy would lock
// a file of its own choosing, and a pipe or a folder is no file at all. Each leaves the
// folder unavailable with its reason, and nothing is written through it.
TEST_F(UserSavesTest, TheFolderLockIsOnlyTakenThroughAPlainFile) {
    UnlockFolder();
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "running.lock can't be opened: it isn't a plain file"},
        {"a link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "notes.txt", p); },
         "running.lock can't be opened: it isn't a plain file"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inner"); },
         "running.lock can't be opened: it isn't a plain file"},
        {"a file no one may open",
         [](const fs::path& p) {
             Put(p, "");
             fs::permissions(p, fs::perms::none);
         },
         "running.lock can't be opened: permission denied"},
    };
    for (const Case& c : cases) {
        if (::geteuid() == 0 && std::string(c.what) == "a file no one may open") continue;  // root opens it
        dir_ = testing::FreshFolder("user_saves");
        Put(dir_ / "notes.txt", "the player's own");
        c.make(dir_ / kFolderLockName);
        std::string why;
        EXPECT_EQ(LockFolder(dir_, &why), FolderLock::Unavailable) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        EXPECT_EQ(Get(dir_ / "notes.txt"), "the player's own") << c.what;
    }
    UnlockFolder();
}

TEST_F(UserSavesTest, AUserFolderWithoutAPlaceOrThatTakesNoFilesIsNamed) {
    struct Case {
        const char* what;
        FolderEnvironment env;
        bool portable;
        const char* problem;
    };
    const Case cases[] = {
        {"an absolute HOME", {"/home/p", "", "", ""}, false, ""},
        {"a relative HOME", {"home/p", "", "", ""}, false, "HOME is a relative path (\"home/p\")"},
        {"no HOME", {"", "", "", ""}, false, "HOME isn't set"},
        {"a relative HOME under absolute XDG folders", {"p", "/d", "/s", ""}, false, ""},
        {"a relative HOME with the data folder alone absolute", {"p", "/d", "", ""}, false,
         "HOME is a relative path (\"p\")"},
        {"portable without the program's folder", {"/home/p", "", "", ""}, true, "the program's own folder isn't known"},
    };
    for (const Case& c : cases) {
        FolderInputs inputs;
        inputs.env = c.env;
        inputs.portable = c.portable;
        EXPECT_EQ(FolderPlacementProblem(inputs, ProductInfo::Defaults()), c.problem) << c.what;
    }
    EXPECT_EQ(FolderWriteProblem(dir_ / "made" / "here"), "");
    EXPECT_TRUE(fs::is_directory(dir_ / "made" / "here"));
    EXPECT_TRUE(fs::is_empty(dir_ / "made" / "here")) << "the check leaves nothing behind";
    Put(dir_ / "file", "x");
    EXPECT_EQ(FolderWriteProblem(dir_ / "file" / "below"), (dir_ / "file" / "below").string() + " can't be made");
    EXPECT_EQ(UserFolderProblem(), "");
}

}  // namespace
}  // namespace vesk
