#pragma once
// Decoded effect audio and the reader of 16-bit PCM WAV files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk {

struct SoundSamples {
    std::int32_t sampleRate = 0;  // Hz
    std::int32_t channels = 0;    // 1 or 2 for a playable sound
    std::vector<std::int16_t> samples;  // channels interleaved
};

// Decodes a RIFF WAVE file of 16-bit PCM. Every chunk's size is checked against the
// bytes given, so a damaged file is refused with a message and never read past its end.
// Errors: "not a WAV file", "truncated WAV chunk", "only 16-bit PCM WAV is supported",
// "WAV has no data chunk".
bool ReadWav(const std::uint8_t* bytes, std::size_t length, SoundSamples& samples, std::string& error);

// Reads a WAV file (the mounted content packs stand in for a missing file) and decodes
// it. Errors name the file by its last path part: "cannot open <name>" or
// "<name>: <reader's message>".
bool LoadClip(const std::filesystem::path& path, SoundSamples& samples, std::string& error);

}  // namespace vesk
