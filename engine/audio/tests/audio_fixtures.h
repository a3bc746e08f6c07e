#pragma once
// Sound files made by the tests: WAV files chunk by chunk (so damaged ones can be made
// too), Ogg Vorbis tones through the reference encoder, and private folders to put them in.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::testing {

// A RIFF chunk: four-letter id, the size written in its header (which a damaged file may
// get wrong) and its data. The writer adds the pad byte after odd-sized data unless told not to.
struct WavChunk {
    std::string id;
    std::string data;
    std::int64_t declaredSize = -1;  // -1: the data's size
    bool pad = true;
};

// The 16 bytes of a "fmt " chunk.
std::string FmtChunkData(int tag, int channels, int rate, int bits);
// "RIFF", size, "WAVE", then the chunks.
std::string MakeWavBytes(const std::vector<WavChunk>& chunks);
// A whole 16-bit PCM file of the samples.
std::string MakeWav(int channels, int rate, const std::vector<std::int16_t>& samples);
// A sine tone of `frames` frames at the given rate, with every channel the same.
std::vector<std::int16_t> Tone(int channels, int frames, float hz = 440, float amplitude = 0.5f, int rate = 48000);

// Encodes a tone of `frames` frames as Ogg Vorbis, in a stream with the serial number.
std::string MakeOgg(int channels, int rate, int frames, int serial = 1);
// `count` tones of `frames` frames each (mono, 8 kHz) put end to end, one stream each.
std::string MakeChainedOgg(int count, int frames);
// The Ogg Vorbis file with its last page's position (the length it claims) changed.
std::string WithClaimedLength(std::string ogg, std::int64_t frames);

// A fresh empty folder for one test, under a private temporary folder of this process.
std::filesystem::path TestFolder(const std::string& name);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vesk::testing
