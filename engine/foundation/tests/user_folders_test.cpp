/*
 * Checks where user folders and game content are found. PlanUserFolders is fed made-up
 * environments and yields paths without needing them to exist, so its rules are tested as a table.
 * Marker search, the move of an older folder, content search and folder creation work on scratch
 * folders from the fixture. The last test asks the running process itself, after PrivateHome has
 * set up its environment.
 */
#include "engine/foundation/user_folders.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "engine/foundation/tests/user_home_fixture.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;

// The id differs from the folder name only in its first letter's case, so an expected path shows
// which of the two was used. The remaining fields keep their defaults.
ProductInfo GameInfo() {
    ProductInfo info = ProductInfo::Defaults();
    info.id = "rudarera";
    info.folderName = u"Rudarera";
    info.fileBaseName = u"Rudarera";
    return info;
}

// Makes missing parent folders, and truncates a file that is already there.
void Touch(const fs::path& path, const std::string& bytes = std::string()) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// User and shared folders hang below the data home, autosave and data below the state home; with
// /d and /s set they become /d/Rudarera and /s/Rudarera/Autosave. A portable copy puts these four
// under UserData beside the executable, while the friends folder still follows the environment. A
// series replaces the product's folder name for shared and data only.
TEST(UserFolders, RulesPlaceEveryFolder) {
    struct Case {
        const char* name;
        FolderEnvironment env;
        bool portable;
        bool series;
        // user, autosave, shared, data, friends; the scripts, plugins and game data
        // folders follow from shared and data.
        const char* user;
        const char* autosave;
        const char* shared;
        const char* data;
        const char* friends;
    };
    const Case cases[] = {
        {"fresh home", {"/h", "", "", ""}, false, false, "/h/.local/share/Rudarera",
         "/h/.local/state/Rudarera/Autosave", "/h/.local/share/Rudarera", "/h/.local/state/Rudarera/Data",
         "/h/.local/state/Vesk Games/Friends"},
        {"XDG variables set", {"/h", "/d", "/s", ""}, false, false, "/d/Rudarera", "/s/Rudarera/Autosave",
         "/d/Rudarera", "/s/Rudarera/Data", "/s/Vesk Games/Friends"},
        {"relative XDG variables are ignored", {"/h", "d", "s", ""}, false, false, "/h/.local/share/Rudarera",
         "/h/.local/state/Rudarera/Autosave", "/h/.local/share/Rudarera", "/h/.local/state/Rudarera/Data",
         "/h/.local/state/Vesk Games/Friends"},
        {"friends folder variable", {"/h", "", "", "/f"}, false, false, "/h/.local/share/Rudarera",
         "/h/.local/state/Rudarera/Autosave", "/h/.local/share/Rudarera", "/h/.local/state/Rudarera/Data", "/f"},
        {"portable", {"/h", "/d", "/s", ""}, true, false, "/opt/g/UserData", "/opt/g/UserData/Autosave",
         "/opt/g/UserData/Shared", "/opt/g/UserData/Shared/Data", "/s/Vesk Games/Friends"},
        {"series folder", {"/h", "", "", ""}, false, true, "/h/.local/share/Rudarera",
         "/h/.local/state/Rudarera/Autosave", "/h/.local/share/Vesk Series", "/h/.local/state/Vesk Series/Data",
         "/h/.local/state/Vesk Games/Friends"},
        {"no home at all", {"", "", "", ""}, false, false, "", "", "", "", ""},
        {"no home, portable", {"", "", "", ""}, true, false, "/opt/g/UserData", "/opt/g/UserData/Autosave",
         "/opt/g/UserData/Shared", "/opt/g/UserData/Shared/Data", ""},
    };
    // The product info keeps a pointer to this, so it is declared outside the loop and outlives
    // every plan.
    const SeriesInfo series{"Vesk", u"Vesk Series", "", ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductInfo info = GameInfo();
        if (c.series) info.series = &series;
        const UserFolderPlan plan = PlanUserFolders({c.env, "/opt/g", c.portable}, info);
        EXPECT_EQ(plan.user, fs::path(c.user));
        EXPECT_EQ(plan.autosave, fs::path(c.autosave));
        EXPECT_EQ(plan.shared, fs::path(c.shared));
        // An empty shared folder must give an empty path here. Joining would turn it into the
        // relative path "Scripts", below whatever the working folder is.
        EXPECT_EQ(plan.sharedScripts, *c.shared ? fs::path(c.shared) / "Scripts" : fs::path());
        EXPECT_EQ(plan.sharedPlugins, *c.shared ? fs::path(c.shared) / "Plugins" : fs::path());
        EXPECT_EQ(plan.data, fs::path(c.data));
        // The last part is the product's id, not its folder name, so games that share a data
        // folder keep separate game data.
        EXPECT_EQ(plan.gameData, *c.data ? fs::path(c.data) / "rudarera" : fs::path());
        EXPECT_EQ(plan.friends, fs::path(c.friends));
    }
}

// The current name, the older name and the extra name each work as a marker, as a file or as a
// folder. The match covers the whole entry name including case, so neither "rudarera.portable" nor
// "Rudarera.portable.txt" counts.
TEST(UserFolders, PortableMarkers) {
    ProductInfo info = GameInfo();
    info.olderFolderName = u"Old Name";
    info.extraMarkerName = u"Extra";
    struct Case {
        const char* entry;  // made beside the executable; a trailing '/' makes a folder
        bool portable;
    };
    const Case cases[] = {
        {nullptr, false},           {"Rudarera.portable", true}, {"Rudarera.portable/", true},
        {"Old Name.portable", true}, {"Extra.portable", true},    {"rudarera.portable", false},
        {"Rudarera.portable.txt", false}, {"Game.portable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry ? c.entry : "nothing");
        // Taken anew for each case, so a marker from an earlier case cannot answer for a later
        // one.
        const fs::path exe = testing::FreshFolder("portable");
        if (c.entry) {
            const std::string entry = c.entry;
            if (entry.back() == '/') fs::create_directories(exe / entry);
            else Touch(exe / entry);
        }
        EXPECT_EQ(HasPortableMarker(exe, info), c.portable);
    }
    // An unknown executable folder means not portable.
    EXPECT_FALSE(HasPortableMarker(fs::path(), info));
}

TEST(UserFolders, TheOlderUserFolderMovesOnceAndOnlyIntoAnEmptyPlace) {
    ProductInfo info = GameInfo();
    info.olderFolderName = u"Old Name";
    const fs::path roaming = testing::FreshFolder("roaming");
    FolderInputs inputs;
    // Setting the data home alone is enough, since both the older and the current user folder are
    // placed directly below it.
    inputs.env.xdgDataHome = roaming.string();
    const UserFolderPlan plan = PlanUserFolders(inputs, info);
    // Stops the test here if the plan differs, because the next steps write into that path.
    ASSERT_EQ(plan.olderRoaming, roaming / "Old Name");

    Touch(plan.olderRoaming / "settings.ini", "old");
    EXPECT_EQ(MoveOlderUserFolder(plan), roaming / "Rudarera");
    EXPECT_TRUE(fs::exists(roaming / "Rudarera" / "settings.ini"));
    EXPECT_FALSE(fs::exists(plan.olderRoaming));

    // With both present, neither changes.
    Touch(plan.olderRoaming / "left.txt");
    MoveOlderUserFolder(plan);
    EXPECT_TRUE(fs::exists(plan.olderRoaming / "left.txt"));
    EXPECT_FALSE(fs::exists(roaming / "Rudarera" / "left.txt"));
}

// The working folder is tried first, then the executable's folder and up to three parents. With
// the executable in a/b/c/exe, the third parent is a, and the scratch folder itself is the fourth
// and out of reach. A candidate counts by its core pack or by a game file naming this id. A
// manifest alone counts beside the executable only with the flag off and no game file next to it.
TEST(UserFolders, ContentRootSearch) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // relative to the scratch folder
        bool gameFile;      // the identity's flag for assets named by their game file
        const char* root;   // relative to the scratch folder; empty for no match
    };
    const Case cases[] = {
        {"working folder wins", {{"work/assets/games/rudarera/manifest.json", ""},
                                 {"a/b/c/exe/assets/rudarera_core.dat", ""}}, true, "work/assets/games/rudarera"},
        {"core pack beside the executable", {{"a/b/c/exe/assets/rudarera_core.dat", ""}}, true, "a/b/c/exe/assets"},
        {"another game's game file is passed over",
         {{"a/b/c/exe/assets/game.json", "{\"id\": \"other\"}"}, {"a/b/assets/game.json", "{\"id\": \"rudarera\"}"}},
         true, "a/b/assets"},
        {"three levels up", {{"a/assets/rudarera_core.dat", ""}}, true, "a/assets"},
        {"four levels up is too far", {{"assets/rudarera_core.dat", ""}}, true, ""},
        {"manifest alone counts with the flag off", {{"a/b/c/assets/manifest.json", ""}}, false, "a/b/c/assets"},
        {"manifest alone does not count with the flag on", {{"a/b/c/assets/manifest.json", ""}}, true, ""},
        {"a game file stops the manifest rule",
         {{"a/b/c/assets/manifest.json", ""}, {"a/b/c/assets/game.json", "\"rudarera\""}}, false, ""},
        {"nothing", {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path scratch = testing::FreshFolder("content");
        fs::create_directories(scratch / "work");
        fs::create_directories(scratch / "a/b/c/exe");
        // The folders searched from were made above because a case may list no files in them, or
        // none at all.
        for (const auto& [file, bytes] : c.files) Touch(scratch / file, bytes);
        ProductInfo info = GameInfo();
        info.assetsIdentifiedByGameFile = c.gameFile ? 1 : 0;
        const fs::path root = MatchContentRoot(scratch / "work", scratch / "a/b/c/exe", info);
        // No match is an empty path; joining an empty root to the scratch folder would give the
        // scratch folder instead.
        EXPECT_EQ(root, *c.root ? scratch / c.root : fs::path());
    }
}

TEST(UserFolders, MakeFolderCreatesPrivateFoldersAndLeavesExistingOnesAlone) {
    const fs::path scratch = testing::FreshFolder("make");
    // Set outright so that the starting mode does not depend on the fixture or the umask, and a
    // change to 0700 would show.
    fs::permissions(scratch, fs::perms(0755));
    MakeFolder(scratch / "x" / "y");
    struct stat info {};
    ASSERT_EQ(::stat((scratch / "x" / "y").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The parent made along the way must be as private as the folder asked for, not left at the
    // default mode.
    ASSERT_EQ(::stat((scratch / "x").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(scratch.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(UserFolders, FileContains) {
    const fs::path file = testing::FreshFolder("contains") / "game.json";
    // The length of 18 keeps the NUL inside the file. The id comes after it, so a search that
    // treats the content as a C string would miss it.
    Touch(file, std::string("{\"id\":\0\"rudarera\"}", 18));
    EXPECT_TRUE(FileContains(file, "\"rudarera\""));
    // The closing quote is part of the search, which keeps one id from matching another that
    // merely begins the same way.
    EXPECT_FALSE(FileContains(file, "\"rudarera2\""));
    EXPECT_FALSE(FileContains(file.parent_path() / "missing.json", ""));
}

TEST(UserFolders, ThisProcessUsesItsEnvironmentAndExecutable) {
    // Comes before the first question about a folder, as the expected paths all lie below this
    // home.
    const fs::path home = testing::PrivateHome();
    // Ties the test to the build layout: the test program has to be built into this folder.
    EXPECT_EQ(ExeFolder(), fs::path(VESK_BINARY_DIR) / "engine" / "foundation");
    EXPECT_FALSE(IsPortable());
    // The process runs under its own product identity, not GameInfo, hence the other folder name
    // here and the id "game" at the end of the content root.
    EXPECT_EQ(UserFolder(), home / "data" / "VESK Game");
    EXPECT_TRUE(fs::is_directory(UserFolder()));
    EXPECT_EQ(AutosaveFolder(), home / "state" / "VESK Game" / "Autosave");
    EXPECT_TRUE(fs::is_directory(AutosaveFolder()));
    // Nothing matches beside the test executable: the root is the game data folder, made empty.
    EXPECT_EQ(FindContentRoot(), home / "state" / "VESK Game" / "Data" / "game");
    EXPECT_TRUE(fs::is_directory(FindContentRoot()));
}

}  // namespace
}  // namespace vesk
