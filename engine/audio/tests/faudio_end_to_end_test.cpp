// The engine through FAudio and SDL's "disk" audio driver, which writes the mixed output
// (32-bit float stereo at 48 kHz) to a file instead of a sound card.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/audio/tests/audio_fixtures.h"
#include "engine/foundation/tests/wait_until.h"

namespace vesk {
namespace {

// The output written so far, as float samples.
std::vector<float> ReadOutput(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (const float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Waits for a condition that the audio threads make true.
template <typename Condition>
bool WaitFor(Condition condition) {
    return vesk::testing::WaitUntil(condition, std::chrono::milliseconds(1));
}

class DiskOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        output = folder / "output.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
    }
    std::filesystem::path folder;
    std::filesystem::path output;
};

TEST_F(DiskOutputTest, AnEffectIsMixedIntoTheOutput) {
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);  // far faster than real time: fine for effects
    testing::WriteBytes(folder / "tone.wav", testing::MakeWav(1, 48000, testing::Tone(1, 4800, 440, 0.5f)));
    SoundBank bank;
    std::string error;
    ASSERT_TRUE(bank.Load(R"({"assets": [{"id": "tone", "file": "tone.wav", "spatial": false}]})", error)) << error;

    AudioEngine engine;
    ASSERT_TRUE(engine.Start()) << engine.Status();
    engine.SetVolume(-1, 1);
    engine.LoadAsync(bank, folder);
    engine.WaitForLoad();
    engine.Update(0);
    ASSERT_EQ(engine.Status(), "1 sounds loaded");
    engine.Play("tone");
    ASSERT_EQ(engine.Voices().size(), 1u);
    EXPECT_TRUE(WaitFor([&] {
        engine.Update(0.001f);
        return engine.Voices().empty();
    }));
    engine.Stop();

    const std::vector<float> samples = ReadOutput(output);
    ASSERT_GT(samples.size(), 9600u);
    // A mono tone of amplitude 0.5, centred: about 0.35 on each side.
    EXPECT_NEAR(Peak(samples), 0.5f * 0.7071f, 0.03f);
    // Left and right carry the same.
    float most = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) most = std::max(most, std::fabs(samples[i] - samples[i + 1]));
    EXPECT_LT(most, 1e-3f);
}

TEST_F(DiskOutputTest, MusicIsStreamedByTheMixerThread) {
    // Streamed music needs the output to run at its real pace.
    testing::WriteBytes(folder / "song.ogg", testing::MakeOgg(2, 48000, 4800));
    AudioEngine engine;
    ASSERT_TRUE(engine.Start()) << engine.Status();
    engine.SetVolume(-1, 1);
    engine.SetMusicGain(1);
    ASSERT_TRUE(engine.StartStream(folder / "song.ogg", true, 0, false));
    EXPECT_TRUE(WaitFor([&] { return Peak(ReadOutput(output)) > 0.2f; }));
    engine.Stop();
    EXPECT_EQ(engine.StreamCount(), 0u);
    EXPECT_LT(Peak(ReadOutput(output)), 0.6f);
}

}  // namespace
}  // namespace vesk
