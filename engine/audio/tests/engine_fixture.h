#pragma once
// An audio engine on the recording fake device, with a sound bank of small generated
// WAV files loaded and taken in, ready to play.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/tests/audio_fixtures.h"
#include "engine/audio/tests/fake_device.h"

namespace vesk::testing {

// A manifest entry for a sound that is not spatial, with further JSON members.
inline std::string Sound(const std::string& id, const std::string& more = "", const std::string& file = "mono.wav") {
    return R"({"id": ")" + id + R"(", "file": ")" + file + R"(", "spatial": false)" + (more.empty() ? "" : ", " + more) +
           "}";
}

class EngineTest : public ::testing::Test {
protected:
    // Starts the engine and loads the entries (joined with commas) from files "mono.wav"
    // (one channel) and "stereo.wav" (two).
    void Load(const std::string& entries) {
        folder = TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteBytes(folder / "mono.wav", MakeWav(1, 48000, Tone(1, 480)));
        WriteBytes(folder / "stereo.wav", MakeWav(2, 44100, Tone(2, 441)));
        std::string error;
        ASSERT_TRUE(bank.Load(R"({"assets": [)" + entries + "]}", error)) << error;
        ASSERT_TRUE(engine.Start());
        engine.LoadAsync(bank, folder);
        engine.WaitForLoad();
        engine.Update(0);
        ASSERT_TRUE(engine.Loaded());
    }

    // The source voice made last.
    FakeVoiceLog& Last() { return *audio->sources.back(); }
    std::size_t Live() const { return audio->LiveSources().size(); }
    // Lets every voice play to its end, then updates the engine.
    void PlayOut(float dt = 0) {
        for (const auto& voice : audio->sources) voice->queued = 0;
        engine.Update(dt);
    }
    FakeVoiceLog& Submix(AudioCategory category) { return *audio->submixes[std::size_t(category)]; }

    std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>();
    AudioEngine engine{FakeFactory(audio), false};
    SoundBank bank;
    std::filesystem::path folder;
};

}  // namespace vesk::testing
