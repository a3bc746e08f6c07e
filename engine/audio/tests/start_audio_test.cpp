/*
 * Runs StartAudio against a fake device and a scratch content folder, then looks at what it left
 * behind. A test writes the manifest, the music file or both, sets any settings, and calls Start,
 * which fills the bank, the music list, the engine and the director together. Effects are then
 * checked through the fake's sources and submixes, and music through the director's title and the
 * engine's stream count. Loaded sounds are checked only after FinishLoading.
 */
#include "engine/audio/start_audio.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/tests/audio_fixtures.h"
#include "engine/audio/tests/fake_device.h"

namespace vesk {
namespace {

using testing::FakeAudio;
using testing::FakeFactory;

// The game's objects, with a content folder holding what a test writes into it.
struct Game {
    // Writes the sound files but neither JSON file, so a test picks which halves of the audio
    // exist by calling Manifest, Music, both or none.
    explicit Game(const std::string& name) : folder(testing::TestFolder(name)) {
        testing::WriteBytes(folder / "sfx" / "click.wav", testing::MakeWav(1, 48000, testing::Tone(1, 480)));
        testing::WriteBytes(folder / "sfx" / "beat.wav", testing::MakeWav(2, 48000, testing::Tone(2, 480)));
        testing::WriteBytes(folder / "music" / "a.ogg", testing::MakeOgg(1, 8000, 4000));
    }
    void Manifest(const std::string& assets) { testing::WriteBytes(folder / "audio" / "manifest.json", assets); }
    void Music(const std::string& text) { testing::WriteBytes(folder / "audio" / "music.json", text); }
    bool Start() { return app::StartAudio(folder, settings, bank, engine, list, director); }
    void FinishLoading() {
        engine.WaitForLoad();
        engine.Update(0);
    }

    std::filesystem::path folder;
    // Shared with the factory so tests can inspect what the engine created. It must stay above
    // engine, whose initialiser reads it.
    std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();
    Settings settings;
    SoundBank bank;
    AudioEngine engine{FakeFactory(audio), false};
    MusicList list;
    TrackDirector director;
};

// The lengths come from the JSON and not from click.wav, which has 480 frames (0.01 s): hello
// claims 0 frames, news 2.5 s, and click states none.
const char* kManifest = R"({"assets": [{"id": "click", "file": "sfx/click.wav", "category": "ui", "spatial": false},
                                       {"id": "hello", "file": "sfx/click.wav", "category": "dj", "frames": 0},
                                       {"id": "news", "file": "sfx/click.wav", "durationSeconds": 2.5}]})";
const char* kMusic = R"({"radio": {"links": ["hello", "news", "nobody"], "tracks": [{"id": "A", "file": "music/a.ogg"}]}})";

TEST(StartAudioTest, WithoutEitherFileSoundStaysOff) {
    Game game("start_nothing");
    EXPECT_FALSE(game.Start());
    EXPECT_EQ(game.engine.Status(), "Sound is off");
    EXPECT_TRUE(game.audio->submixes.empty());
    // Files that do not parse count the same as missing ones: Start fails before any submix is
    // made.
    game.Manifest("{");
    game.Music("[");
    EXPECT_FALSE(game.Start());
    EXPECT_TRUE(game.audio->submixes.empty());
}

TEST(StartAudioTest, AnEngineThatCannotStartSaysWhy) {
    Game game("start_no_device");
    game.Manifest(kManifest);
    game.audio->mastering = false;
    EXPECT_FALSE(game.Start());
    EXPECT_EQ(game.engine.Status(), "Sound is off: no audio output device");
}

TEST(StartAudioTest, MusicAloneStartsTheEngineButNoEffectEverPlays) {
    Game game("start_music_only");
    game.Music(kMusic);
    ASSERT_TRUE(game.Start());
    // Without a manifest the status stays at loading however many frames pass, and even the
    // built-in heartbeat makes no source.
    for (int frame = 0; frame < 5; ++frame) game.engine.Update(0.1f);
    EXPECT_EQ(game.engine.Status(), "Loading sounds...");
    game.engine.Play("heartbeat");
    EXPECT_TRUE(game.audio->sources.empty());
    EXPECT_TRUE(game.director.Started());
    game.engine.UpdateMusic(game.director, game.folder, 0.1f, false, {});
    EXPECT_EQ(game.engine.StreamCount(), 1u);
    EXPECT_EQ(game.director.Title(), "A");
    // Links keep their length when the bank has no such sound.
    for (const MusicLink& link : game.list.links) EXPECT_FLOAT_EQ(link.seconds, 6);
}

TEST(StartAudioTest, EffectsAloneLeaveTheDirectorUnstarted) {
    Game game("start_effects_only");
    game.Manifest(kManifest);
    ASSERT_TRUE(game.Start());
    game.FinishLoading();
    EXPECT_EQ(game.engine.Status(), "4 sounds loaded");  // three of the bank and the heartbeat
    EXPECT_FALSE(game.director.Started());
    game.engine.UpdateMusic(game.director, game.folder, 0.1f, false, {});
    EXPECT_EQ(game.engine.StreamCount(), 0u);
    game.engine.Play("click");
    game.engine.Play("heartbeat");
    ASSERT_EQ(game.audio->sources.size(), 2u);
    EXPECT_EQ(game.audio->sources[1]->submitted[0].size(), 29760u);  // the synthesised one
    // The heartbeat plays at -2 dB, a factor of about 0.794.
    EXPECT_NEAR(game.audio->sources[1]->volume, std::pow(10.0f, -2 / 20.0f), 1e-5f);
}

TEST(StartAudioTest, TheBanksOwnHeartbeatIsPlayed) {
    Game game("start_own_heartbeat");
    // The bank's file is stereo and the synthesised beat mono, so the channel count below tells
    // which one played. The status of one sound shows that no second heartbeat was added.
    game.Manifest(R"({"assets": [{"id": "heartbeat", "file": "sfx/beat.wav", "spatial": false}]})");
    ASSERT_TRUE(game.Start());
    game.FinishLoading();
    EXPECT_EQ(game.engine.Status(), "1 sounds loaded");
    game.engine.Play("heartbeat");
    ASSERT_EQ(game.audio->sources.size(), 1u);
    EXPECT_EQ(game.audio->sources[0]->format.channels, 2);
}

TEST(StartAudioTest, SettingsAreApplied) {
    Game game("start_settings");
    game.Manifest(kManifest);
    game.Music(kMusic);
    // The first value is the master volume; the other seven go to categories 0 to 6, so category 2
    // gets 0.3.
    game.settings.volumes = {0.3f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    game.settings.muted = true;
    game.settings.music = TrackDirector::NoMusic;
    ASSERT_TRUE(game.Start());
    EXPECT_FLOAT_EQ(game.engine.MasterVolume(), 0.3f);
    // Muting silences the device only; MasterVolume still reports 0.3, so the level is there when
    // sound comes back.
    EXPECT_EQ(game.audio->masterVolume, 0);
    for (int category = 0; category < 7; ++category) {
        EXPECT_FLOAT_EQ(game.engine.CategoryVolume(category), 0.1f * float(category + 1));
        EXPECT_FLOAT_EQ(game.audio->submixes[std::size_t(category)]->volume, 0.1f * float(category + 1));
    }
    EXPECT_EQ(game.director.GetMode(), TrackDirector::NoMusic);
    // A Stop cue comes only from a pending mode change, and TrackDirector::Start drops those.
    // StartAudio therefore has to set the mode after starting the director.
    EXPECT_EQ(game.director.Next(0.1f, false, false).kind, MusicCue::Stop);
}

TEST(StartAudioTest, LinksTakeTheirSoundsLengthAndTheMusicLevelIsClamped) {
    Game game("start_links");
    game.Manifest(kManifest);
    const struct {
        float gainDb;
        // 20 dB would be a gain of 10 and is held at 4, while -120 dB passes through as 10^-6.
        float gain;
    } cases[] = {{20, 4}, {-120, 0.000001f}, {-6, 0.501187f}, {0, 1}};
    for (const auto& c : cases) {
        game.Music(std::string(R"({"gainDb": )") + std::to_string(c.gainDb) + R"(, "radio": {"links": ["hello", "news", "nobody"],
            "tracks": [{"file": "music/a.ogg"}]}})");
        // The same engine is started four times, so it is stopped before each round.
        game.engine.Stop();
        ASSERT_TRUE(game.Start());
        EXPECT_NEAR(game.engine.MusicGain(), c.gain, c.gain * 1e-4f) << c.gainDb;
    }
    // Still three links after four starts: parsing again replaces the list and does not add to it.
    ASSERT_EQ(game.list.links.size(), 3u);
    EXPECT_FLOAT_EQ(game.list.links[0].seconds, 0);  // a sound of 0 frames
    EXPECT_FLOAT_EQ(game.list.links[1].seconds, 2.5f);
    EXPECT_FLOAT_EQ(game.list.links[2].seconds, 6);
}

}  // namespace
}  // namespace vesk
