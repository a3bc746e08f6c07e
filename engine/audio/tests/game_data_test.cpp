// The game's own sounds and music in data/audio: every sound of the manifest decodes to
// a playable clip and every track of the music list opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/music_list.h"
#include "engine/audio/ogg_stream.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/wav_reader.h"
#include "engine/foundation/files.h"

namespace vesk {
namespace {

// Anchored at the source tree, so the working directory doesn't matter. File names in the manifest
// and the music list are relative to this folder, not to data/audio.
const std::filesystem::path kData = std::filesystem::path(VESK_SOURCE_DIR) / "data";

TEST(GameAudioDataTest, EverySoundDecodes) {
    std::string text, error;
    ASSERT_TRUE(ReadFile(kData / "audio" / "manifest.json", text));
    SoundBank bank;
    ASSERT_TRUE(bank.Load(text, error)) << error;
    // The loop below only sees sounds that are in the manifest, so ids that must not disappear are
    // listed here.
    for (const char* id : {"ui_click", "ui_error", "ui_confirm", "m_try", "m_glass1", "m_glass5", "m_beeps", "m_swap",
                           "m_explode", "m_fall1", "m_fall2", "m_clang", "m_powerup", "m_great", "m_wow", "m_fab",
                           "m_fantastic", "m_wonderful", "m_amazing", "m_heart", "m_rudarera", "m_highscore", "m_win",
                           "m_fail"}) {
        EXPECT_NE(bank.Find(id), nullptr) << id;
    }
    for (const SoundDef& def : bank.Defs()) {
        SoundSamples samples;
        ASSERT_TRUE(LoadClip(kData / def.file, samples, error)) << error;
        EXPECT_EQ(samples.channels, 1) << def.id;
        // The bank was given only the manifest text, so the expected length can't come from the
        // sound file. With one channel, the sample count equals the frame count; replacing a sound
        // by one of another length breaks this check.
        EXPECT_EQ(samples.samples.size(), def.frames) << def.id;
    }
}

TEST(GameAudioDataTest, EveryTrackOpens) {
    std::string text, error;
    ASSERT_TRUE(ReadFile(kData / "audio" / "music.json", text));
    MusicList list;
    ASSERT_TRUE(list.Parse(text, error)) << error;
    ASSERT_FALSE(list.Empty());
    // The pointers refer into the list, which must stay unchanged until the last loop is done.
    std::vector<const MusicTrack*> tracks = {&list.themeIntro, &list.themeLoop};
    for (const MusicTrack& track : list.radioTracks) tracks.push_back(&track);
    for (const char* scene : {"menu", "game", "gameover", "friends"}) {
        // Stops the test before at() would throw for a scene that is absent.
        ASSERT_EQ(list.scenes.count(scene), 1u) << scene;
        for (const MusicTrack& track : list.scenes.at(scene)) tracks.push_back(&track);
    }
    for (const MusicTrack* track : tracks) {
        OggStream ogg;
        EXPECT_TRUE(ogg.Open(kData / track->file, error)) << error;
        EXPECT_GT(ogg.LengthFrames(), 0u) << track->file;
    }
}

}  // namespace
}  // namespace vesk
