/*
 * Checks how user documents are named, placed, written and read. IsSafeFileName and
 * UserDataFolderIn are tested on plain values, without touching the disk. The other tests call
 * PrivateHome first and then go through WriteUserFile and ReadUserFile, looking at the resulting
 * files, folders and permission bits directly. Together they show that a refused name or an
 * unknown kind stops a call before it reaches a file.
 */
#include "engine/foundation/user_documents.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_folders.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;

// A name may have 200 bytes but not 201, and may hold single dots inside, yet not two in a row nor
// a dot or space at the end. Separators, the characters Windows reserves and control characters
// are refused on this platform too.
TEST(UserDocuments, SafeNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"a.b.c", true},
        {"\xc3\xa9.json", true},
        {std::string(200, 'n'), true},
        {"settings.ini", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a..b", false},
        {"x.", false},
        {"x ", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {"a:b", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"a\tb", false},
        {std::string("a\0b", 3), false},
        {std::string(201, 'n'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeFileName(c.name), c.safe) << c.name;
}

TEST(UserDocuments, KindsAndTheirFolders) {
    const fs::path user = "/u";
    const fs::path autosave = "/a";
    EXPECT_EQ(UserDataFolderIn(UserDataKind::Settings, user, autosave), fs::path("/u"));
    EXPECT_EQ(UserDataFolderIn(UserDataKind::Autosave, user, autosave), fs::path("/a"));
    EXPECT_EQ(UserDataFolderIn(UserDataKind::Layouts, user, autosave), fs::path("/u/Layouts"));
    EXPECT_EQ(UserDataFolderIn(UserDataKind::Blueprints, user, autosave), fs::path("/u/Blueprints"));
    EXPECT_EQ(UserDataFolderIn(UserDataKind::Replays, user, autosave), fs::path("/u/Replays"));
    EXPECT_EQ(UserDataFolderIn(UserDataKind::Levels, user, autosave), fs::path("/u/Levels"));
    // The value 6 follows the six kinds checked above and names none of them. It gives an empty
    // path, not the user folder.
    EXPECT_EQ(UserDataFolderIn(static_cast<UserDataKind>(6), user, autosave), fs::path());
}

TEST(UserDocuments, WritingAndReadingDocuments) {
    testing::PrivateHome();
    const fs::path layouts = UserFolder() / "Layouts";
    // Clearing the folder first makes the later write prove that it creates the folder itself.
    fs::remove_all(layouts);

    // A failed read must leave the caller's buffer as it was, so it starts with text that a
    // cleared buffer would not hold.
    std::string bytes = "unchanged";
    EXPECT_FALSE(ReadUserFile(UserDataKind::Layouts, "missing.ini", bytes));
    EXPECT_EQ(bytes, "unchanged");

    // The five bytes hold a NUL and a CR LF pair, so text cut at the NUL or a translated line end
    // would show.
    ASSERT_TRUE(WriteUserFile(UserDataKind::Layouts, "one.ini", std::string("a\0b\r\n", 5)));
    EXPECT_TRUE(fs::is_directory(layouts));
    ASSERT_TRUE(ReadUserFile(UserDataKind::Layouts, "one.ini", bytes));
    EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
    EXPECT_EQ(UserDataPath(UserDataKind::Layouts, "one.ini"), layouts / "one.ini");

    // Unsafe names and unknown kinds reach no file.
    const auto unknown = static_cast<UserDataKind>(6);
    EXPECT_TRUE(UserDataPath(unknown, "one.ini").empty());
    EXPECT_TRUE(UserDataPath(UserDataKind::Layouts, "../one.ini").empty());
    EXPECT_FALSE(WriteUserFile(unknown, "one.ini", "x"));
    EXPECT_FALSE(ReadUserFile(unknown, "one.ini", bytes));
    EXPECT_FALSE(WriteUserFile(UserDataKind::Layouts, "../escape.ini", "x"));
    // This is where Layouts/../escape.ini would have landed.
    EXPECT_FALSE(fs::exists(UserFolder() / "escape.ini"));
}

TEST(UserDocuments, AFailedWriteLeavesTheOldDocumentAndNoTemporaryFile) {
    testing::PrivateHome();
    const fs::path replays = UserFolder() / "Replays";
    fs::remove_all(replays);
    // A folder in the document's place cannot be replaced by a file.
    fs::create_directories(replays / "last.replay.json" / "inside");
    EXPECT_FALSE(WriteUserFile(UserDataKind::Replays, "last.replay.json", "{}"));
    // The nested folder must survive as well, so a failed write may not clear its target out of
    // the way first.
    EXPECT_TRUE(fs::is_directory(replays / "last.replay.json" / "inside"));
    EXPECT_FALSE(fs::exists(replays / "last.replay.json.tmp"));
    std::string bytes;
    EXPECT_FALSE(ReadUserFile(UserDataKind::Replays, "last.replay.json", bytes));
}

TEST(UserDocuments, PrivateDocumentsAndFolders) {
    testing::PrivateHome();
    ASSERT_TRUE(WriteUserFile(UserDataKind::Autosave, "secret.txt", "token", 0600));
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(::stat((AutosaveFolder() / "secret.txt").c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The folder is private in its own right: 0700 was not passed to the write.
    ASSERT_EQ(::stat(AutosaveFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace vesk
