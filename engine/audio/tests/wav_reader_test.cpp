/*
 * Checks the WAV reader on byte strings built chunk by chunk, then the file loader on top of it,
 * and last the synthesised heartbeat. The accepted files differ in layout but must give the same
 * samples; the refused ones are tied to an exact error text. The heartbeat tests measure length,
 * peaks and repeatability, and the noise state that a thump passes along.
 */
#include "engine/audio/wav_reader.h"

#include <gtest/gtest.h>

#include "engine/audio/heartbeat.h"
#include "engine/audio/tests/audio_fixtures.h"

namespace vesk {
namespace {

using testing::FmtChunkData;
using testing::MakeWavBytes;
using testing::WavChunk;

bool Read(const std::string& bytes, SoundSamples& samples, std::string& error) {
    return ReadWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), samples, error);
}

// Format tag 1 (PCM), 2 channels, 22050 Hz, 16 bits; the refused cases below change one or more of
// these.
const std::string kPcmFmt = FmtChunkData(1, 2, 22050, 16);
// The length 8 is needed because the literal contains zero bytes and would otherwise end at the
// first. Read as little-endian pairs it gives 1, 2, -1 and -32768.
const std::string kFourSamples = std::string("\x01\x00\x02\x00\xff\xff\x00\x80", 8);

TEST(WavReaderTest, ReadsPcmPastOtherChunksAndPadBytes) {
    // Chunks of odd length are followed by a pad byte, so the 3 bytes of junk take up 4 and a
    // reader that forgets this misses the data header. A fmt chunk of 4 bytes is too short and is
    // passed over. Nine data bytes still make four samples.
    const struct {
        const char* name;
        std::vector<WavChunk> chunks;
    } cases[] = {
        {"plain", {{"fmt ", kPcmFmt}, {"data", kFourSamples}}},
        {"LIST first, odd chunk before data",
         {{"LIST", "INFOabcd"}, {"fmt ", kPcmFmt}, {"junk", "odd"}, {"data", kFourSamples}}},
        {"extensible, longer fmt", {{"fmt ", FmtChunkData(0xFFFE, 2, 22050, 16) + std::string(24, '\0')}, {"data", kFourSamples}}},
        {"short fmt skipped, then a good one", {{"fmt ", "tiny"}, {"fmt ", kPcmFmt}, {"data", kFourSamples}}},
        {"trailing odd byte ignored", {{"fmt ", kPcmFmt}, {"data", kFourSamples + "\x07"}}},
        {"chunks after data", {{"fmt ", kPcmFmt}, {"data", kFourSamples}, {"LIST", "zz"}}},
    };
    for (const auto& c : cases) {
        SoundSamples samples;
        std::string error;
        ASSERT_TRUE(Read(MakeWavBytes(c.chunks), samples, error)) << c.name << ": " << error;
        EXPECT_EQ(samples.channels, 2) << c.name;
        EXPECT_EQ(samples.sampleRate, 22050) << c.name;
        EXPECT_EQ(samples.samples, (std::vector<std::int16_t>{1, 2, -1, -32768})) << c.name;
    }
}

TEST(WavReaderTest, DamagedAndUnsupportedFilesAreRefused) {
    const std::string good = MakeWavBytes({{"fmt ", kPcmFmt}, {"data", kFourSamples}});
    std::string notWave = good;
    // Byte 8 is the first letter of WAVE; bytes 0 to 3 hold RIFF and 4 to 7 the size.
    notWave[8] = 'X';
    // The texts also fix which check wins. A rest shorter than the 8-byte chunk header ends the
    // search quietly, while a chunk that claims more bytes than remain is truncated. Data is
    // judged by the fmt read so far, so data before fmt is an unsupported format. In a chunk, the
    // third value replaces the stored size (-1 keeps the real one) and false leaves out the pad
    // byte.
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "not a WAV file"},
        {"eleven bytes", good.substr(0, 11), "not a WAV file"},
        {"no RIFF", "RIFX" + good.substr(4), "not a WAV file"},
        {"no WAVE", notWave, "not a WAV file"},
        {"header only", good.substr(0, 12), "WAV has no data chunk"},
        {"no data chunk", MakeWavBytes({{"fmt ", kPcmFmt}, {"LIST", "ab"}}), "WAV has no data chunk"},
        {"half a chunk header", good.substr(0, 12 + 7), "WAV has no data chunk"},
        {"data cut short", good.substr(0, good.size() - 1), "truncated WAV chunk"},
        {"fmt size past the end", MakeWavBytes({{"fmt ", kPcmFmt, 0x7fffffff}}), "truncated WAV chunk"},
        {"size 0xffffffff", MakeWavBytes({{"LIST", "", 0xffffffffll}}), "truncated WAV chunk"},
        {"pad byte missing at the end", MakeWavBytes({{"fmt ", kPcmFmt}, {"odd!", "abc", -1, false}}), "WAV has no data chunk"},
        {"data before fmt", MakeWavBytes({{"data", kFourSamples}, {"fmt ", kPcmFmt}}), "only 16-bit PCM WAV is supported"},
        {"8-bit", MakeWavBytes({{"fmt ", FmtChunkData(1, 1, 8000, 8)}, {"data", "ab"}}), "only 16-bit PCM WAV is supported"},
        {"24-bit", MakeWavBytes({{"fmt ", FmtChunkData(1, 1, 8000, 24)}, {"data", "abc"}}), "only 16-bit PCM WAV is supported"},
        {"float", MakeWavBytes({{"fmt ", FmtChunkData(3, 1, 8000, 16)}, {"data", "ab"}}), "only 16-bit PCM WAV is supported"},
        {"no channels", MakeWavBytes({{"fmt ", FmtChunkData(1, 0, 8000, 16)}, {"data", "ab"}}), "only 16-bit PCM WAV is supported"},
        {"short fmt only", MakeWavBytes({{"fmt ", kPcmFmt.substr(0, 14)}, {"data", "ab"}}), "only 16-bit PCM WAV is supported"},
    };
    for (const auto& c : cases) {
        SoundSamples samples;
        std::string error;
        EXPECT_FALSE(Read(c.bytes, samples, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(WavReaderTest, LoadClipNamesTheFile) {
    const auto folder = testing::TestFolder("load_clip");
    testing::WriteBytes(folder / "sub" / "good.wav", testing::MakeWav(1, 48000, {5, 6, 7}));
    // Sixteen bytes: a valid 12-byte header and half a chunk header, so the reader gets past the
    // first check and finds no data.
    testing::WriteBytes(folder / "bad.wav", "RIFF....WAVEfmt ");
    SoundSamples samples;
    std::string error;
    ASSERT_TRUE(LoadClip(folder / "sub/good.wav", samples, error)) << error;
    EXPECT_EQ(samples.samples, (std::vector<std::int16_t>{5, 6, 7}));
    EXPECT_FALSE(LoadClip(folder / "sub" / "missing.wav", samples, error));
    // Messages carry the file name without its folder, here without sub.
    EXPECT_EQ(error, "cannot open missing.wav");
    EXPECT_FALSE(LoadClip(folder / "bad.wav", samples, error));
    EXPECT_EQ(error, "bad.wav: WAV has no data chunk");
}

TEST(HeartbeatTest, TwoThumpsThatFadeOutTheSameOnEveryRun) {
    const SoundSamples beat = MakeHeartbeat();
    EXPECT_EQ(beat.sampleRate, 48000);
    EXPECT_EQ(beat.channels, 1);
    // 29760 samples at 48000 per second are 0.62 s.
    ASSERT_EQ(beat.samples.size(), 29760u);
    EXPECT_EQ(beat.samples.back(), 0);
    // Both signs reach the same peak of 30000, which stays clear of the 16-bit limits.
    const auto [low, high] = std::minmax_element(beat.samples.begin(), beat.samples.end());
    EXPECT_EQ(*low, -30000);
    EXPECT_EQ(*high, 30000);
    // Loud in the first thump and again in the second, 0.24 s later, quiet between them.
    auto peak = [&](double from, double to) {
        int most = 0;
        for (std::size_t i = std::size_t(from * 48000); i < std::size_t(to * 48000); ++i) {
            most = std::max(most, std::abs(int(beat.samples[i])));
        }
        return most;
    };
    EXPECT_GT(peak(0.0, 0.1), 20000);
    EXPECT_GT(peak(0.24, 0.34), 10000);
    EXPECT_LT(peak(0.2, 0.24), peak(0.24, 0.34));
    // The noise must start from a fixed state, or two calls would differ.
    EXPECT_EQ(MakeHeartbeat().samples, beat.samples);
}

TEST(HeartbeatTest, AThumpBeforeItsStartIsSilentAndDrawsNoNoise) {
    // The noise state is passed by reference and carried from sample to sample. A silent sample
    // must leave it alone, or the time before a thump would change how it sounds.
    std::uint32_t noise = 0x1234567;
    EXPECT_EQ(HeartbeatThump(-0.01f, 64, 18, 0.6f, noise), 0);
    EXPECT_EQ(noise, 0x1234567u);
    // At its very start the envelope is 0 and only the noise, in -0.08..0, is heard.
    const float start = HeartbeatThump(0, 64, 18, 0.6f, noise);
    EXPECT_NE(noise, 0x1234567u);
    EXPECT_LE(start, 0);
    EXPECT_GE(start, -0.08f);
}

}  // namespace
}  // namespace vesk
