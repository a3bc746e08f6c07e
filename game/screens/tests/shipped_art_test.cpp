// The pictures that ship in data/ against what the game asks for: every background the
// level pack names, the whole sprite sheet, and a play view that finds every picture it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/level.h"
#include "game/screens/play_view.h"
#include "game/screens/tests/headless_imgui.h"
#include "game/screens/tests/shipped_levels.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VESK_SOURCE_DIR) / "data";

// A loader that takes a file for a picture when it is a PNG file, reading its size from the
// file's header; no graphics device is needed.
Sprite PngLoader(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return {};
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return {};
    auto number = [&](std::size_t at) {
        return std::int32_t(head[at]) << 24 | std::int32_t(head[at + 1]) << 16 | std::int32_t(head[at + 2]) << 8 |
               std::int32_t(head[at + 3]);
    };
    Sprite sprite;
    sprite.texture = std::make_shared<vesk::gpu::Texture>();
    sprite.width = number(16);
    sprite.height = number(20);
    return sprite;
}

TEST(ShippedArt, EveryBackgroundTheLevelPackNamesHasAPicture) {
    std::set<std::string> names;
    for (const Level& level : ShippedLevels()) names.insert(level.background);
    ASSERT_GE(names.size(), 13u);
    PlayArt art;
    for (const std::string& name : names) {
        ASSERT_FALSE(name.empty());
        const Sprite* picture = Background(art, name, kData, PngLoader);
        ASSERT_NE(picture, nullptr) << name;
        // Drawn to cover a landscape window: the level backgrounds are all one wide size.
        EXPECT_EQ(picture->width, 1280) << name;
        EXPECT_EQ(picture->height, 720) << name;
    }
}

TEST(ShippedArt, TheSpriteSheetWordsAndIconsAreComplete) {
    PlayArt art;
    LoadSprites(art, kData, PngLoader);
    for (const auto& poses : art.rudarerAprites)
        for (const Sprite& s : poses) EXPECT_TRUE(s.Loaded());
    for (const Sprite& s : art.bombSprites) EXPECT_TRUE(s.Loaded());
    for (const Sprite& s : art.explodeSprites) EXPECT_TRUE(s.Loaded());
    for (const Sprite& s : art.rockSprites) EXPECT_TRUE(s.Loaded());
    for (const Sprite* s : {&art.glassSprite, &art.highlightSprite, &art.cellSprite, &art.handSprite, &art.starSprite})
        EXPECT_TRUE(s->Loaded());
    for (std::size_t i = 0; i < art.wordSprites.size(); ++i) EXPECT_TRUE(art.wordSprites[i].Loaded()) << kWordNames[i];
    // The long word is drawn wide (its picture more than four times as wide as high), the
    // others not.
    const Sprite& mental = art.wordSprites[kWordMental];
    EXPECT_GT(mental.width, 4 * mental.height);
    for (int word : {kWordConnect, kWordClick, kWordSwap}) {
        const Sprite& s = art.wordSprites[std::size_t(word)];
        EXPECT_LE(s.width, 4 * s.height) << kWordNames[std::size_t(word)];
    }
    LoadIcons(art, kData, PngLoader);
    EXPECT_GE(art.icons.size(), 40u);
    EXPECT_EQ(art.icons.count("play"), 1u);
}

// A board with everything the view can draw: cells, a rock, a bomb, glorbits to collect,
// one under glass, one in the line, one hinted, one bursting, and a callout word over it.
class BoardOfEverything : public HeadlessImGui {
protected:
    static Session Busy() {
        Level level;
        level.number = 1;
        level.score = 500;
        level.moves = 20;
        level.background = "reef";
        level.rudarera = {5, 0, 0, 0, 0, 0};
        for (auto& row : level.cells)
            for (auto& cell : row) cell.exists = true;
        level.cells[8][0].rock = true;
        level.cells[8][3].piece = kBomb;
        Session s;
        s.Start(level, 7);
        s.Advance(3.0);
        s.speed = 0;
        std::vector<Piece>& pieces = s.world.pieces;
        EXPECT_GE(pieces.size(), 6u);
        pieces[0].glass = true;
        pieces[0].glassLevel = 128;
        pieces[1].marked = true;
        pieces[2].hint = true;
        s.world.SetDying(pieces[3], 10);
        return s;
    }

    // The fallbacks of one frame of that board drawn with this art.
    static int FallbacksWith(PlayArt& art, const Sprite& panel) {
        Session session = Busy();
        PlayView view;
        view.popups.calloutWord = kWordConnect;
        view.popups.calloutStart = 0.5;
        PlayFrame frame;
        frame.session = &session;
        frame.art = &art;
        frame.panel = &panel;
        frame.background = Background(art, session.world.level.background, kData, PngLoader);
        frame.clock = 1;
        ImDrawList list(ImGui::GetDrawListSharedData());
        Reset(list);
        view.DrawCanvas(&list, ImVec2(0, 0), ImVec2(1280, 720), frame);
        return view.fallbacksDrawn;
    }
};

TEST_F(BoardOfEverything, DrawsNoFallbackWithTheShippedArt) {
    PlayArt art;
    LoadSprites(art, kData, PngLoader);
    const Sprite panel = PngLoader(kData / "sprites" / "front" / "panel.png");
    ASSERT_TRUE(panel.Loaded());
    EXPECT_EQ(FallbacksWith(art, panel), 0);
}

TEST_F(BoardOfEverything, CountsEveryMissingPicture) {
    PlayArt none;
    // Without pictures the 63 cells, the rock, the glorbits, the bomb, the glass, the
    // highlights, the burst, the plates, the collect row's icons and the word fall back
    // (the background still loads: it is looked for on disk).
    EXPECT_GT(FallbacksWith(none, Sprite{}), 63 + 6);
}

}  // namespace
}  // namespace qz
