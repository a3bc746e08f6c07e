#include "game/screens/pictures_ahead.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "engine/foundation/files.h"
#include "engine/foundation/picture_file.h"
#include "engine/gpu/tests/recording_device.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

const fs::path kFront = fs::path(VESK_SOURCE_DIR) / "data" / "sprites" / "front";

class PicturesAheadTest : public ::testing::Test {
protected:
    PicturesAheadTest() { device.makesTextures = true; }
    vesk::gpu::testing::RecordingDevice device{std::make_shared<std::vector<std::string>>(), "Vulkan",
                                               vesk::gpu::Api::Vulkan, true};
};

TEST_F(PicturesAheadTest, EachLoadGivesThePictureTheFileHolds) {
    const std::vector<fs::path> files = {kFront / "title.png", kFront / "button.png", kFront / "panel.png",
                                         kFront / "missing.png"};
    PicturesAhead pictures;
    pictures.Decode(files, 2);
    EXPECT_EQ(pictures.Waiting(), 4u);
    const SpriteLoader load = pictures.Loader(&device);
    // In another order than decoded, and a file never asked for ahead.
    for (const fs::path& file : {files[2], files[0], files[3], kFront / "button_disabled.png", files[1]}) {
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        const bool readable = vesk::LoadImage(file, width, height, pixels, error);
        const Sprite sprite = load(file);
        EXPECT_EQ(sprite.Loaded(), readable) << file;
        EXPECT_EQ(sprite.width, readable ? width : 0) << file;
        EXPECT_EQ(sprite.height, readable ? height : 0) << file;
        if (readable) EXPECT_EQ(device.lastTexture.width, width) << file;
        EXPECT_EQ(sprite.opaque, readable && AllOpaque(pixels)) << file;
    }
    EXPECT_EQ(pictures.Waiting(), 0u);
}

TEST_F(PicturesAheadTest, AFileIsDecodedOnceAndHandedOutOnce) {
    PicturesAhead pictures;
    const fs::path button = kFront / "button.png";
    pictures.Decode({button, button}, 4);
    pictures.Decode({button}, 4);
    EXPECT_EQ(pictures.Waiting(), 1u);
    const SpriteLoader load = pictures.Loader(&device);
    EXPECT_TRUE(load(button).Loaded());
    EXPECT_EQ(pictures.Waiting(), 0u);
    // Asked for again, the file is read anew.
    EXPECT_TRUE(load(button).Loaded());
}

// The title's background has no see-through pixel, a button has its rounded corners.
TEST(SpriteOpacity, OpaqueOnlyWhenEveryPixelHasTheFullAlpha) {
    // A picture of `count` opaque pixels, with one see-through pixel at `clear` (none past
    // the end): large pictures are looked at in blocks, their last pixels one by one.
    const auto picture = [](std::size_t count, std::size_t clear) {
        std::vector<std::uint8_t> pixels(count * 4, 255);
        if (clear < count) pixels[clear * 4 + 3] = 254;
        return pixels;
    };
    const std::pair<std::vector<std::uint8_t>, bool> cases[] = {
        {{}, true},
        {{0, 0, 0, 255}, true},
        {{9, 9, 9, 255, 1, 2, 3, 255}, true},
        {{9, 9, 9, 255, 1, 2, 3, 254}, false},
        {{255, 255, 255, 0, 1, 2, 3, 255}, false},
        {picture(1000, 1000), true},
        {picture(1000, 0), false},
        {picture(1000, 255), false},
        {picture(1000, 256), false},
        {picture(1000, 513), false},
        {picture(1000, 999), false},
    };
    for (const auto& [pixels, opaque] : cases) EXPECT_EQ(AllOpaque(pixels), opaque) << pixels.size();
    PicturesAhead pictures;
    vesk::gpu::testing::RecordingDevice device{std::make_shared<std::vector<std::string>>(), "Vulkan",
                                               vesk::gpu::Api::Vulkan, true};
    device.makesTextures = true;
    const SpriteLoader load = pictures.Loader(&device);
    EXPECT_TRUE(load(kFront / "title.png").opaque);
    EXPECT_FALSE(load(kFront / "button.png").opaque);
}

// Ready never waits: files never asked for and files already taken are ready, and a file
// being decoded becomes ready once its worker is done with it.
TEST_F(PicturesAheadTest, ReadyTellsWhetherAnyFileIsStillBeingDecoded) {
    PicturesAhead pictures;
    const fs::path button = kFront / "button.png";
    const fs::path panel = kFront / "panel.png";
    EXPECT_TRUE(pictures.Ready({}));
    EXPECT_TRUE(pictures.Ready({button, panel}));
    pictures.Decode({button}, 1);
    while (!pictures.Ready({button, panel})) std::this_thread::yield();
    EXPECT_EQ(pictures.Waiting(), 1u);  // ready, and not taken by asking
    EXPECT_TRUE(pictures.Loader(&device)(button).Loaded());
    EXPECT_TRUE(pictures.Ready({button}));
}

// Finishing returns only once no worker runs (so the packs they read can be unmounted next):
// every file is ready at once, each is either decoded whole or left, and a later Decode
// decodes nothing more.
TEST_F(PicturesAheadTest, FinishingLeavesNoWorkerRunning) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFront)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    }
    ASSERT_GT(files.size(), 4u);
    PicturesAhead pictures;
    pictures.Decode(files, 1);
    pictures.Finish();
    EXPECT_TRUE(pictures.Ready(files));
    pictures.Decode({kFront / "missing.png"}, 1);
    EXPECT_EQ(pictures.Waiting(), files.size());
    const SpriteLoader load = pictures.Loader(&device);
    for (const fs::path& file : files) {
        const Sprite sprite = load(file);
        if (sprite.Loaded()) EXPECT_EQ(device.lastTexture.width, sprite.width) << file;
    }
    EXPECT_EQ(pictures.Waiting(), 0u);
}

TEST_F(PicturesAheadTest, TheNotingLoaderListsTheFilesAndLoadsNothing) {
    std::vector<fs::path> files;
    const SpriteLoader note = PicturesAhead::Noting(files);
    EXPECT_FALSE(note(kFront / "title.png").Loaded());
    EXPECT_FALSE(note(kFront / "panel.png").Loaded());
    EXPECT_EQ(files, (std::vector<fs::path>{kFront / "title.png", kFront / "panel.png"}));
}

// A picture that is there and refused (no PNG, cut short, empty) is named once, whether it
// was decoded ahead or not and by either loader; one that isn't there is no news.
TEST_F(PicturesAheadTest, ARefusedPictureIsNamedOnceAndAMissingOneIsNoNews) {
    const fs::path folder = fs::temp_directory_path() / ("pictures-ahead-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string title;
    ASSERT_TRUE(vesk::ReadFile(kFront / "title.png", title, vesk::FileKind::Picture));
    const std::pair<const char*, std::string> files[] = {
        {"words.png", "not a picture at all"}, {"cut.png", title.substr(0, 100)}, {"empty.png", ""}};
    std::vector<fs::path> paths;
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(vesk::WriteFileAtomic(folder / name, bytes));
        paths.push_back(folder / name);
    }
    paths.push_back(folder / "missing.png");
    for (const bool ahead : {true, false}) {
        std::vector<std::string> told;
        const PictureRefused note = [&told](const std::string& sentence) { told.push_back(sentence); };
        PicturesAhead pictures;
        if (ahead) pictures.Decode(paths, 2);
        const SpriteLoader load = ahead ? pictures.Loader(&device, note) : DeviceSpriteLoader(&device, note);
        for (const fs::path& path : paths) EXPECT_FALSE(load(path).Loaded()) << path;
        ASSERT_EQ(told.size(), 3u) << ahead;
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].rfind(files[i].first, 0), 0u) << told[i];
        }
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qz
