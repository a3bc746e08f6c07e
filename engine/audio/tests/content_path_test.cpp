/*
 * Checks that names found in game data can't lead out of the content folder. The first test pins
 * the path rule alone, where a refused name gives an empty path; the second drives it through the
 * engine, for both sound clips and streamed music.
 */
#include "engine/audio/content_path.h"

#include <gtest/gtest.h>

#include "engine/audio/tests/engine_fixture.h"
#include "engine/audio/track_director.h"

namespace vesk {
namespace {

// Two dots count only as a whole path component, so "..dots.wav" passes. "audio/.." is refused
// although it would end at the folder itself.
TEST(ContentPathTest, NamesStayInsideTheFolder) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"click.wav", "/game/click.wav"},
        {"audio/sfx/click.wav", "/game/audio/sfx/click.wav"},
        {"a/./b.ogg", "/game/a/./b.ogg"},
        {"..dots.wav", "/game/..dots.wav"},
        {"", ""},
        {"/etc/passwd", ""},
        {"../secret.wav", ""},
        {"audio/../../secret.wav", ""},
        {"audio/..", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ContentPath("/game", c.name).string(), c.path) << c.name;
}

using testing::EngineTest;

TEST_F(EngineTest, DataCannotReachOutsideTheContentFolder) {
    // These files really exist and are valid, so a failure below comes from the path and not from
    // a missing file.
    const auto outside = testing::TestFolder("outside");
    testing::WriteBytes(outside / "near.wav", testing::MakeWav(1, 48000, testing::Tone(1, 100)));
    testing::WriteBytes(outside / "near.ogg", testing::MakeOgg(1, 8000, 800));
    Load(testing::Sound("inside") + "," + testing::Sound("escape", "", "../outside/near.wav") + "," +
         testing::Sound("absolute", "", (outside / "near.wav").string()));
    EXPECT_NE(engine.FindClip("inside"), nullptr);
    // Load has already asserted that loading finished, so a refused entry costs only its own clip.
    EXPECT_EQ(engine.FindClip("escape"), nullptr);
    EXPECT_EQ(engine.FindClip("absolute"), nullptr);

    MusicList list;
    std::string error;
    ASSERT_TRUE(list.Parse(R"({"radio": {"tracks": [{"file": "../outside/near.ogg"}]}})", error));
    TrackDirector director;
    director.Start(&list, 1);
    engine.UpdateMusic(director, folder, 0.1f, false, {});
    EXPECT_EQ(engine.StreamCount(), 0u);
    EXPECT_EQ(engine.Status(), "Music: cannot open near.ogg");
}

}  // namespace
}  // namespace vesk
