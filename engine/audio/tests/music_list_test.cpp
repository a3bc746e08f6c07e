/*
 * Feeds small JSON texts to the music list parser and checks what it keeps. The cases pin a
 * lenient rule: members of the wrong type or without a file are passed over while the rest is
 * used, and only broken JSON makes parsing fail. They also settle which source wins when the
 * theme, a scene or a pool could be read in several ways.
 */
#include "engine/audio/music_list.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value; after a failure the
// caller's own checks still run.
MusicList Parsed(const std::string& text) {
    MusicList list;
    std::string error;
    EXPECT_TRUE(list.Parse(text, error)) << error;
    return list;
}

// Keeps the order, so comparisons also catch tracks that come out in the wrong sequence.
std::vector<std::string> Files(const TrackList& tracks) {
    std::vector<std::string> files;
    for (const MusicTrack& track : tracks) files.push_back(track.file);
    return files;
}

TEST(MusicListTest, AnEmptyDocumentGivesTheDefaults) {
    // The last text has a wrong type in each member, yet it must parse and give the same defaults
    // as an empty object.
    for (const char* text : {"[]", "{}", "7", R"({"theme": 3, "radio": [], "scenes": [1], "gainDb": "loud"})"}) {
        const MusicList list = Parsed(text);
        EXPECT_TRUE(list.Empty()) << text;
        EXPECT_EQ(list.radioName, "Radio");
        EXPECT_FLOAT_EQ(list.linkChance, 0.5f);
        EXPECT_FLOAT_EQ(list.gainDb, -6);
        EXPECT_FLOAT_EQ(list.gapSeconds, 1.2f);
    }
}

TEST(MusicListTest, AJsonErrorKeepsTheListAsItWas) {
    MusicList list = Parsed(R"({"radio": {"tracks": [{"id": "a", "file": "a.ogg"}]}})");
    std::string error;
    EXPECT_FALSE(list.Parse("{\"radio\":", error));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("music list: 1:", 0), 0u) << error;
    EXPECT_EQ(list.radioTracks.size(), 1u);
}

TEST(MusicListTest, TracksTakeTheirIdAsTitle) {
    // Five entries give three tracks: "c" has no file and "e.ogg" is a bare string. An id or title
    // that isn't a string counts as absent, which leaves the third title empty. The empty radio
    // name falls back to the default, and of the four links only the two non-empty strings remain.
    const MusicList list = Parsed(R"({"radio": {"name": "", "linkChance": 0.25, "tracks": [
        {"id": "a", "file": "a.ogg"}, {"id": "b", "file": "b.ogg", "title": "Bee"},
        {"id": "c", "title": "No file"}, {"id": 5, "file": "d.ogg", "title": 7}, "e.ogg"],
        "links": ["hello", "", 3, "bye"]}})");
    ASSERT_EQ(list.radioTracks.size(), 3u);
    EXPECT_EQ(list.radioTracks[0].title, "a");
    EXPECT_EQ(list.radioTracks[1].title, "Bee");
    EXPECT_EQ(list.radioTracks[2].file, "d.ogg");
    EXPECT_EQ(list.radioTracks[2].title, "");
    EXPECT_EQ(list.radioName, "Radio");
    EXPECT_FLOAT_EQ(list.linkChance, 0.25f);
    ASSERT_EQ(list.links.size(), 2u);
    EXPECT_EQ(list.links[0].id, "hello");
    EXPECT_FLOAT_EQ(list.links[0].seconds, 6);
    EXPECT_EQ(list.links[1].id, "bye");
}

TEST(MusicListTest, TheThemeComesFromItsVariantsOrElseItsIntroAndLoop) {
    // A variant counts if its intro or its loop has a file. In the first case the first variant
    // has neither and is dropped, while the second is enough to make the outer intro and loop
    // ignored. In the second case no variant is usable, so the outer pair becomes the single
    // variant. In the fourth, the theme's intro and loop are those of the first variant, and the
    // one without a loop is still kept.
    const struct {
        const char* theme;
        std::vector<std::string> intros;
        std::string themeIntro, themeLoop;
    } cases[] = {
        {R"({"variants": [{"intro": {"id": "i", "title": "x"}}, {"loop": {"file": "v.ogg"}}],
             "intro": {"file": "i.ogg"}, "loop": {"file": "l.ogg"}})",
         {""}, "", "v.ogg"},
        {R"({"variants": [{"intro": {"id": "i"}}], "intro": {"file": "i.ogg"}, "loop": {"file": "l.ogg"}})",
         {"i.ogg"}, "i.ogg", "l.ogg"},
        {R"({"loop": {"file": "l.ogg"}})", {""}, "", "l.ogg"},
        {R"({"variants": [{"intro": {"file": "a.ogg"}, "loop": {"file": "b.ogg"}}, {"intro": {"file": "c.ogg"}}]})",
         {"a.ogg", "c.ogg"}, "a.ogg", "b.ogg"},
        {R"({"intro": {"id": "nothing"}})", {}, "", ""},
    };
    for (const auto& c : cases) {
        const MusicList list = Parsed(std::string(R"({"theme": )") + c.theme + "}");
        std::vector<std::string> intros;
        // Only intros are listed, so a variant with just a loop shows up as an empty string.
        for (const ThemeVariant& variant : list.variants) intros.push_back(variant.intro.file);
        EXPECT_EQ(intros, c.intros) << c.theme;
        EXPECT_EQ(list.themeIntro.file, c.themeIntro) << c.theme;
        EXPECT_EQ(list.themeLoop.file, c.themeLoop) << c.theme;
    }
}

TEST(MusicListTest, ScenesPlacesAndPools) {
    // The pools come first in the text on purpose: they refer to scenes that are defined after
    // them.
    const MusicList list = Parsed(R"({
        "pools": {"both": ["game", "menu", "game", 4, "nowhere", "town"], "none": ["nowhere"], "odd": "game"},
        "scenes": {"game": [{"file": "g1.ogg"}, {"file": "g2.ogg"}], "menu": {"id": "m", "file": "m.ogg"},
                   "again": {"file": "first.ogg"}, "again": [{"file": "second.ogg"}],
                   "silent": {"id": "x"}, "same": [{"file": "m.ogg"}]},
        "places": {"town": {"file": "t.ogg"}, "": [{"file": "e.ogg"}]},
        "gainDb": 3, "gapSeconds": 0.5})");
    EXPECT_EQ(Files(list.scenes.at("game")), (std::vector<std::string>{"g1.ogg", "g2.ogg"}));
    // A single object is accepted as a list of one track.
    EXPECT_EQ(Files(list.scenes.at("menu")), (std::vector<std::string>{"m.ogg"}));
    EXPECT_EQ(Files(list.scenes.at("same")), Files(list.scenes.at("menu")));
    // When a key is repeated, the later value replaces the earlier one and the two aren't merged.
    EXPECT_EQ(Files(list.scenes.at("again")), (std::vector<std::string>{"second.ogg"}));
    // A scene whose only track has no file gets no entry at all, so callers must not assume that
    // each named scene exists.
    EXPECT_EQ(list.scenes.count("silent"), 0u);
    EXPECT_EQ(Files(list.places.at("town")), (std::vector<std::string>{"t.ogg"}));
    EXPECT_EQ(list.places.count(""), 1u);
    // Pools name scenes only, each file once, and see scenes given later in the file.
    EXPECT_EQ(Files(list.pools.at("both")), (std::vector<std::string>{"g1.ogg", "g2.ogg", "m.ogg"}));
    // "none" names no known scene and so would be empty, and "odd" is a string instead of an
    // array; neither pool is stored.
    EXPECT_EQ(list.pools.count("none"), 0u);
    EXPECT_EQ(list.pools.count("odd"), 0u);
    EXPECT_FLOAT_EQ(list.gainDb, 3);
    EXPECT_FLOAT_EQ(list.gapSeconds, 0.5f);
    EXPECT_FALSE(list.Empty());
}

}  // namespace
}  // namespace vesk
