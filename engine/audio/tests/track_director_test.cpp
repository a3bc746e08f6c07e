/*
 * Drives the shuffle bag and the track director frame by frame and checks the cues they give, with
 * no audio engine behind them. Stage holds a parsed list, a director and one flag for whether the
 * newest stream still plays; Step feeds that flag in and updates it from the cue that comes out.
 * Tests end a stream by hand, change the mode or the scene key, and then read the file, loop, fade
 * and pause fields of the next cue. Fixed seeds make each run the same.
 */
#include "engine/audio/track_director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vesk {
namespace {

// A text that does not parse fails the test but still returns a list, so the error shows up next
// to whatever fails later.
MusicList List(const std::string& text) {
    MusicList list;
    std::string error;
    EXPECT_TRUE(list.Parse(text, error)) << error;
    return list;
}

// The director with a stand-in for the engine: a play cue starts the newest stream, a
// stop cue ends it, and End() lets it play out.
struct Stage {
    // The director keeps a pointer to the list member, so a Stage must stay where it was built.
    // Setting the mode before Start lets the first frame begin from idle, with no fade, as at
    // program start; set afterwards it would count as a switch and fade.
    explicit Stage(const std::string& text, std::uint32_t seed = 7, int mode = TrackDirector::Radio) : list(List(text)) {
        if (mode != TrackDirector::Radio) {
            director.SetMode(mode);
            director.Start(&list, seed);  // the mode stays, its change is forgotten
        } else {
            director.Start(&list, seed);
        }
    }
    MusicCue Step(float dt = 0.016f, bool paused = false) {
        // The director sees the flag as it stood before this frame. A Link cue leaves it alone,
        // because the director times links itself and does not wait for a stream to end.
        MusicCue cue = director.Next(dt, playing, paused);
        if (cue.kind == MusicCue::Play) playing = true;
        if (cue.kind == MusicCue::Stop) playing = false;
        return cue;
    }
    // Runs frames of dt until a cue other than nothing comes, at most `seconds` long.
    MusicCue Until(float seconds, float& waited, float dt = 0.05f, bool paused = false) {
        waited = 0;
        while (waited < seconds) {
            // Counted before the step, so the frame that brings the cue is part of the wait.
            waited += dt;
            const MusicCue cue = Step(dt, paused);
            if (cue.kind != MusicCue::None) return cue;
        }
        return {};
    }
    void End() { playing = false; }

    MusicList list;
    TrackDirector director;
    bool playing = false;
};

const char* kRadio3 = R"({"radio": {"name": "Glow FM", "tracks": [{"id": "a", "file": "a.ogg"}, {"id": "b", "file": "b.ogg"},
                                                                {"id": "c", "file": "c.ogg"}]}})";

TEST(ShuffleBagTest, EveryTrackOncePerRoundAndNeverTwiceInARow) {
    for (std::int32_t n = 1; n <= 6; ++n) {
        for (std::uint32_t seed : {1u, 2u, 99u, 0xdeadbeefu}) {
            ShuffleBag bag;
            // Seeds here are non-zero because an xorshift generator started at 0 stays at 0.
            bag.rng = seed;
            bag.trackCount = n;
            std::vector<std::int32_t> drawn;
            for (int i = 0; i < n * 20; ++i) drawn.push_back(bag.Draw());
            for (int round = 0; round < 20; ++round) {
                // Draws are cut into blocks of n; a block with n different values holds each track
                // once. For n = 3, draws 0 to 2 are the first round.
                std::set<std::int32_t> seen(drawn.begin() + round * n, drawn.begin() + (round + 1) * n);
                EXPECT_EQ(seen.size(), std::size_t(n)) << "n " << n << " seed " << seed;
            }
            // The check runs across round borders too, where a plain reshuffle could repeat a
            // track. With one track a repeat is unavoidable.
            if (n >= 2) {
                for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_NE(drawn[i], drawn[i - 1]) << n << " " << seed;
            }
        }
    }
    ShuffleBag empty;
    EXPECT_EQ(empty.Draw(), -1);
}

TEST(TrackDirectorTest, NothingWithoutAListOrWithAnEmptyOne) {
    TrackDirector director;
    EXPECT_EQ(director.Next(1, false, false).kind, MusicCue::None);
    const MusicList empty = List(R"({"radio": {"name": "X"}})");
    director.Start(&empty, 3);
    // Next returns early for an empty list, so even this mode change gives no Stop.
    director.SetMode(TrackDirector::NoMusic);
    EXPECT_EQ(director.Next(1, false, false).kind, MusicCue::None);
}

TEST(TrackDirectorTest, ModeNoneStopsOnceWithALongFade) {
    Stage stage(kRadio3);
    EXPECT_EQ(stage.Step().kind, MusicCue::Play);
    EXPECT_FALSE(stage.director.Title().empty());
    stage.director.SetMode(TrackDirector::NoMusic);
    const MusicCue stop = stage.Step();
    EXPECT_EQ(stop.kind, MusicCue::Stop);
    EXPECT_FLOAT_EQ(stop.fade, 1.5f);
    EXPECT_EQ(stage.director.Title(), "");
    // The director is now in its silent state, which has no timer and no way out by itself.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(stage.Step(0.1f).kind, MusicCue::None);
    // A skip is used up without effect in this mode and must not wake the music.
    stage.director.Skip();
    EXPECT_EQ(stage.Step().kind, MusicCue::None);
}

TEST(TrackDirectorTest, ThemeIntroOnceThenTheLoopOnRepeat) {
    Stage stage(R"({"theme": {"intro": {"id": "in", "file": "intro.ogg", "title": "Intro"},
                               "loop": {"id": "lp", "file": "loop.ogg", "title": "Loop"}}})",
                7, TrackDirector::Theme);
    MusicCue cue = stage.Step();
    EXPECT_EQ(cue.kind, MusicCue::Play);
    EXPECT_EQ(cue.file, "intro.ogg");
    EXPECT_FALSE(cue.loop);
    EXPECT_FALSE(cue.pausesWithGame);
    EXPECT_EQ(cue.fade, 0);
    EXPECT_EQ(stage.director.Title(), "Intro");
    EXPECT_EQ(stage.Step().kind, MusicCue::None);
    // The intro's end leads straight into the loop, without a fade, so the two join up.
    stage.End();
    cue = stage.Step();
    EXPECT_EQ(cue.file, "loop.ogg");
    EXPECT_TRUE(cue.loop);
    EXPECT_EQ(cue.fade, 0);
    EXPECT_EQ(stage.director.Title(), "Loop");
    stage.End();  // a loop that somehow ends is not restarted by the director
    EXPECT_EQ(stage.Step().kind, MusicCue::None);
    stage.director.Skip();  // "From the top": the loop, not the intro
    cue = stage.Step();
    EXPECT_EQ(cue.file, "loop.ogg");
    EXPECT_TRUE(cue.loop);
    EXPECT_FLOAT_EQ(cue.fade, 1.5f);
}

TEST(TrackDirectorTest, SeveralThemeVariantsPlayOnePieceAfterAnother) {
    Stage stage(R"({"theme": {"variants": [{"intro": {"file": "a.ogg"}}, {"loop": {"file": "b.ogg"}},
                                            {"intro": {"file": "c.ogg"}, "loop": {"file": "c2.ogg"}}]}})",
                11, TrackDirector::Theme);
    std::set<std::string> heard;
    // Pieces are not looped, since the end of one is what makes the director choose another.
    // Thirty draws are enough for this seed to reach all three variants.
    for (int piece = 0; piece < 30; ++piece) {
        const MusicCue cue = stage.Step();
        ASSERT_EQ(cue.kind, MusicCue::Play) << piece;
        EXPECT_FALSE(cue.loop);
        heard.insert(cue.file);
        EXPECT_EQ(stage.Step().kind, MusicCue::None);
        stage.End();
    }
    // The second variant has no intro, so its loop stands in. c2.ogg is not heard, because a
    // variant with an intro plays only that here.
    EXPECT_EQ(heard, (std::set<std::string>{"a.ogg", "b.ogg", "c.ogg"}));
}

TEST(TrackDirectorTest, RadioPlaysEachRoundWithGapsThatStopWhilePaused) {
    Stage stage(kRadio3);
    for (int round = 0; round < 4; ++round) {
        std::set<std::string> files;
        for (int track = 0; track < 3; ++track) {
            float waited = 0;
            // Steps of 0.125 add up exactly in binary. The gap of 1.2 s is still open after 9
            // frames (1.125 s) and over after 10 (1.25 s).
            const MusicCue cue = stage.Until(5, waited, 0.125f);
            ASSERT_EQ(cue.kind, MusicCue::Play);
            EXPECT_TRUE(cue.pausesWithGame);
            EXPECT_FALSE(cue.loop);
            EXPECT_EQ(cue.fade, 0);
            // The first track starts at once; every later one after the 1.2 s gap (the
            // paused frames before did not count).
            if (round + track > 0) { EXPECT_FLOAT_EQ(waited, 10 * 0.125f); }
            files.insert(cue.file);
            for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(stage.Step(0.1f).kind, MusicCue::None);
            // The end is first noticed in a paused frame, which still starts the gap; after that
            // the timer stands still. All ten frames are therefore left for the next Until.
            stage.End();
            // While paused the gap does not run down.
            EXPECT_EQ(stage.Until(5, waited, 0.1f, true).kind, MusicCue::None);
        }
        EXPECT_EQ(files.size(), 3u);
    }
}

TEST(TrackDirectorTest, LinksBetweenTracksNeverRepeatAndAreFollowedByHalfAGap) {
    Stage stage(R"({"radio": {"linkChance": 1, "links": ["hi", "bye", "news"],
                              "tracks": [{"file": "a.ogg"}, {"file": "b.ogg"}]}})");
    std::string lastLink;
    // With a chance of 1 every random value below 1 passes, so a link follows each track.
    ASSERT_EQ(stage.Step().kind, MusicCue::Play);
    for (int i = 0; i < 12; ++i) {
        stage.End();
        // The link comes in the same frame that sees the track end, with no gap before it.
        const MusicCue link = stage.Step(0.1f);
        ASSERT_EQ(link.kind, MusicCue::Link);
        EXPECT_NE(link.linkId, lastLink);
        lastLink = link.linkId;
        // The JSON names no station, so the default name is shown while a link runs.
        EXPECT_EQ(stage.director.Title(), "Radio");
        float waited = 0;
        const MusicCue next = stage.Until(20, waited, 0.125f);
        ASSERT_EQ(next.kind, MusicCue::Play);
        // The link and its tail (6.6 s: 53 frames), then half a gap (0.6 s: 5 frames).
        EXPECT_FLOAT_EQ(waited, 58 * 0.125f);
    }
}

TEST(TrackDirectorTest, SkippingInRadioModeStartsTheNextTrackAtOnce) {
    Stage stage(kRadio3);
    const MusicCue first = stage.Step();
    stage.director.Skip();
    const MusicCue second = stage.Step();
    EXPECT_EQ(second.kind, MusicCue::Play);
    // The bag does not repeat a track within or across rounds, so a skip is sure to bring another
    // file.
    EXPECT_NE(second.file, first.file);
    EXPECT_FLOAT_EQ(second.fade, 0.8f);
    // Back to the radio from the theme: the next radio track with the long fade.
    stage.director.SetMode(TrackDirector::Theme);
    // Lets the director take up the theme. Without this step the two mode changes would fold into
    // one and the theme would not start.
    stage.Step();
    stage.director.SetMode(TrackDirector::Radio);
    const MusicCue back = stage.Step();
    EXPECT_EQ(back.kind, MusicCue::Play);
    EXPECT_TRUE(back.pausesWithGame);
    EXPECT_FLOAT_EQ(back.fade, 1.5f);
}

// A scene or place may hold one track or an array. The entry in plain has no file and counts as no
// track, which makes plain a place that falls back to the radio. There is no star scene, so an
// unknown key reaches the theme.
const char* kScenic = R"({
    "theme": {"intro": {"file": "title-in.ogg"}, "loop": {"file": "title-loop.ogg"}},
    "radio": {"tracks": [{"file": "r1.ogg"}, {"file": "r2.ogg"}]},
    "scenes": {"menu": {"file": "menu.ogg", "title": "Menu"}, "game": [{"file": "g1.ogg"}, {"file": "g2.ogg"}]},
    "places": {"shop": {"file": "shop.ogg"}, "plain": [{"id": "x"}]}})";

TEST(TrackDirectorTest, TheTitleKeyPlaysTheIntroThenItsLoop) {
    Stage stage(kScenic);
    // The key is a plain field: setting it does nothing until the next Step compares it with the
    // key of the frame before.
    stage.director.key = "title";
    MusicCue cue = stage.Step();
    EXPECT_EQ(cue.file, "title-in.ogg");
    EXPECT_EQ(cue.fade, 0);  // the first key at start-up
    EXPECT_FALSE(cue.loop);
    EXPECT_EQ(stage.Step().kind, MusicCue::None);
    stage.End();
    cue = stage.Step();
    EXPECT_EQ(cue.file, "title-loop.ogg");
    EXPECT_TRUE(cue.loop);
    EXPECT_FALSE(cue.pausesWithGame);
    EXPECT_EQ(cue.fade, 0);
    // The loop now counts as a scene track, so the title key asks for nothing more.
    EXPECT_EQ(stage.Step().kind, MusicCue::None);
    stage.director.key = "menu";
    EXPECT_EQ(stage.Step().file, "menu.ogg");
    // Coming back to the title starts over with the intro, this time with the scene fade because
    // another key came before.
    stage.director.key = "title";
    cue = stage.Step();
    EXPECT_EQ(cue.file, "title-in.ogg");
    EXPECT_FLOAT_EQ(cue.fade, 1.2f);
}

TEST(TrackDirectorTest, ScenesLoopOneTrackOrAlternateBetweenTwo) {
    Stage stage(kScenic);
    stage.director.key = "menu";
    MusicCue cue = stage.Step();
    EXPECT_EQ(cue.file, "menu.ogg");
    EXPECT_TRUE(cue.loop);
    EXPECT_FALSE(cue.pausesWithGame);
    EXPECT_FLOAT_EQ(cue.fade, 1.2f);
    EXPECT_EQ(stage.director.Title(), "Menu");
    // A lone track loops in the engine, so the director has nothing to add.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(stage.Step().kind, MusicCue::None);

    stage.director.key = "game";
    cue = stage.Step();
    EXPECT_FALSE(cue.loop);
    EXPECT_FLOAT_EQ(cue.fade, 1.2f);
    std::string last = cue.file;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(stage.Step().kind, MusicCue::None);
        stage.End();
        cue = stage.Step();
        ASSERT_EQ(cue.kind, MusicCue::Play);
        // With two tracks the pick avoids the last one, which leaves only the other. Following on
        // within a scene needs no fade.
        EXPECT_NE(cue.file, last);
        EXPECT_EQ(cue.fade, 0);
        last = cue.file;
    }
}

TEST(TrackDirectorTest, PlacesWithoutTracksCarryTheRadioOn) {
    Stage stage(kScenic);
    stage.director.key = "game";
    stage.Step();
    stage.director.key = "place:plain";
    MusicCue cue = stage.Step();
    EXPECT_TRUE(cue.file == "r1.ogg" || cue.file == "r2.ogg") << cue.file;
    EXPECT_TRUE(cue.pausesWithGame);
    EXPECT_FLOAT_EQ(cue.fade, 1.2f);
    // The radio's own gap logic takes over inside such a place, which is why the next track waits
    // here while a scene's would start at once.
    stage.End();
    float waited = 0;
    cue = stage.Until(5, waited, 0.125f);
    EXPECT_FLOAT_EQ(waited, 11 * 0.125f);  // the frame that sees the end, then the 1.2 s gap
    EXPECT_TRUE(cue.file == "r1.ogg" || cue.file == "r2.ogg") << cue.file;
    stage.director.key = "place:shop";
    cue = stage.Step();
    EXPECT_EQ(cue.file, "shop.ogg");
    // Music of a place pauses with the game, unlike that of a scene.
    EXPECT_TRUE(cue.pausesWithGame);
    EXPECT_TRUE(cue.loop);
    stage.director.key = "game";
    cue = stage.Step();
    EXPECT_TRUE(cue.file == "g1.ogg" || cue.file == "g2.ogg") << cue.file;
    EXPECT_FLOAT_EQ(cue.fade, 1.2f);
}

TEST(TrackDirectorTest, AnUnknownKeyPlaysTheThemeFromASceneOrFromTheRadio) {
    Stage stage(kScenic);
    stage.director.key = "menu";
    stage.Step();
    stage.director.key = "friends";
    MusicCue cue = stage.Step();
    // The theme enters at its loop here; the intro belongs to start-up and the title key.
    EXPECT_EQ(cue.file, "title-loop.ogg");
    EXPECT_TRUE(cue.loop);
    EXPECT_FLOAT_EQ(cue.fade, 1.5f);
    EXPECT_EQ(stage.Step().kind, MusicCue::None);

    stage.director.key = "place:plain";
    EXPECT_EQ(stage.Step().kind, MusicCue::Play);  // the radio
    stage.director.key = "gameover";
    cue = stage.Step();
    EXPECT_EQ(cue.file, "title-loop.ogg");
    EXPECT_FLOAT_EQ(cue.fade, 1.5f);
}

TEST(TrackDirectorTest, AStarSceneCatchesEveryOtherKey) {
    Stage stage(R"({"scenes": {"*": {"file": "any.ogg"}, "menu": {"file": "menu.ogg"}}})");
    // An exact name wins over the star, so menu below still gets its own track.
    stage.director.key = "anything";
    EXPECT_EQ(stage.Step().file, "any.ogg");
    stage.director.key = "menu";
    EXPECT_EQ(stage.Step().file, "menu.ogg");
}

TEST(TrackDirectorTest, SeedZeroIsSeedOne) {
    auto run = [](std::uint32_t seed) {
        Stage stage(R"({"radio": {"tracks": [{"file": "1"}, {"file": "2"}, {"file": "3"}, {"file": "4"}, {"file": "5"}]}})",
                    seed);
        std::vector<std::string> files;
        for (int i = 0; i < 15; ++i) {
            // A skip before each step forces a new track without waiting for the old one to end.
            // Fifteen tracks are three full rounds of five.
            stage.director.Skip();
            files.push_back(stage.Step().file);
        }
        return files;
    };
    EXPECT_EQ(run(0), run(1));
    EXPECT_NE(run(0), run(2));
}

}  // namespace
}  // namespace vesk
