/*
 * Checks which picture files the play screen asks for and where each one ends up. Every test gets
 * its own folder tree holding only the files it touches, and a fake loader stands in for decoding:
 * it notes each path and reports a picture as loaded if the file exists. The notes show what was
 * looked for, including files that are missing, and the art object shows what was kept.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/screens/play_art.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// A loader that "loads" any file that exists and records every path asked for.
struct FakeLoader {
    // In the order asked, with missing files included. The function from Fn writes here through a
    // pointer, so the loader must outlive it.
    std::vector<std::string> asked;
    SpriteLoader Fn() {
        return [this](const fs::path& path) {
            asked.push_back(path.string());
            Sprite s;
            if (fs::exists(path)) {
                s.texture = std::make_shared<vesk::gpu::Texture>();
                s.width = 10;
                s.height = 20;
            }
            return s;
        };
    }
};

class ArtFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests don't see each other's files. The folder is
        // cleared at the start because nothing removes it at the end.
        root_ = fs::path(VESK_BINARY_DIR) / "screens_art_test" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(SpriteFolder(root_));
        fs::create_directories(IconFolder(root_) / "nested");
        fs::create_directories(BackgroundFolder(root_));
    }
    // The content is no real picture; the fake loader looks only at whether the file exists.
    void Touch(const fs::path& file) { std::ofstream(file) << "x"; }
    fs::path root_;
};

TEST_F(ArtFolder, SpriteSheetNamesAndMissingWords) {
    Touch(SpriteFolder(root_) / "m3_invade2.png");
    Touch(SpriteFolder(root_) / "explode16.png");
    FakeLoader loader;
    PlayArt art;
    LoadSprites(art, root_, loader.Fn());
    EXPECT_TRUE(art.spritesLoaded);
    // File names count from 1 and the arrays from 0, so m3 lands at index 2 and explode16 at index
    // 15.
    EXPECT_TRUE(art.rudarerAprites[2][kInvade2].Loaded());
    EXPECT_FALSE(art.rudarerAprites[2][kInvade1].Loaded());
    EXPECT_TRUE(art.explodeSprites[15].Loaded());
    for (const Sprite& w : art.wordSprites) EXPECT_FALSE(w.Loaded());
    // Each picture is asked for once, present or not, 65 in all. The first 30 run from m1 to m6,
    // and the order of the groups is part of what is checked.
    ASSERT_EQ(loader.asked.size(), 30u + 4 + 16 + 6 + 5 + 4);
    EXPECT_EQ(fs::path(loader.asked.front()).filename(), "m1_stand.png");
    EXPECT_EQ(fs::path(loader.asked[29]).filename(), "m6_hurt.png");
    EXPECT_EQ(fs::path(loader.asked.back()), WordFolder(root_) / "mental_rudarera.png");
}

TEST_F(ArtFolder, IconsOnlyExactPngDirectlyInTheFolder) {
    Touch(IconFolder(root_) / "star.png");
    // The ending must match in lower case, and subfolders are not searched. The icon's key is its
    // file name without the ending.
    Touch(IconFolder(root_) / "LOUD.PNG");
    Touch(IconFolder(root_) / "notes.txt");
    Touch(IconFolder(root_) / "nested" / "deep.png");
    FakeLoader loader;
    PlayArt art;
    LoadIcons(art, root_, loader.Fn());
    std::set<std::string> names;
    for (const auto& [name, sprite] : art.icons) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"star"}));

    // A folder that doesn't exist gives no icons rather than an error.
    PlayArt none;
    LoadIcons(none, root_ / "missing", loader.Fn());
    EXPECT_TRUE(none.icons.empty());
}

TEST_F(ArtFolder, BackgroundsAreLookedForOnce) {
    Touch(BackgroundFolder(root_) / "forest.png");
    FakeLoader loader;
    PlayArt art;
    EXPECT_EQ(Background(art, "", root_, loader.Fn()), nullptr);
    EXPECT_NE(Background(art, "forest", root_, loader.Fn()), nullptr);
    EXPECT_EQ(Background(art, "sea", root_, loader.Fn()), nullptr);
    EXPECT_NE(Background(art, "forest", root_, loader.Fn()), nullptr);
    EXPECT_EQ(Background(art, "sea", root_, loader.Fn()), nullptr);
    // One request each for forest and sea: a miss is remembered just like a hit, and the empty
    // name doesn't reach the loader at all.
    EXPECT_EQ(loader.asked.size(), 2u);
}

TEST_F(ArtFolder, BackgroundNamesNeverLeaveTheFolder) {
    Touch(SpriteFolder(root_) / "cell.png");
    FakeLoader loader;
    PlayArt art;
    for (const char* name : {"../rudarera/cell", "..", "a\\b", "/etc/x"})
        EXPECT_EQ(Background(art, name, root_, loader.Fn()), nullptr) << name;
    // The names are refused before a path is handed to the loader, not merely because a file is
    // missing.
    EXPECT_TRUE(loader.asked.empty());
}

}  // namespace
}  // namespace qz
