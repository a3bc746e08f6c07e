#pragma once
// One open Ogg Vorbis music file: the file's bytes held in memory and a decoder on them.
#include <cstdint>
#include <filesystem>
#include <string>

struct stb_vorbis;

namespace vesk {

class OggStream {
public:
    OggStream() = default;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;
    OggStream(OggStream&& other) noexcept;
    OggStream& operator=(OggStream&& other) noexcept;
    ~OggStream();

    // Reads the whole file (the mounted packs stand in for a missing one) and opens it.
    // Errors: "cannot open <name>", or "<name>: " and the reason OpenData gives.
    bool Open(const std::filesystem::path& path, std::string& error);
    // Opens the bytes, which the stream keeps. Errors: "too big", "not Ogg Vorbis
    // (stb_vorbis error N)", "only mono or stereo". On failure nothing stays open.
    bool OpenData(std::string bytes, std::string& error);

    // Decodes up to `frames` frames of 16-bit interleaved samples into destination, which
    // holds frames × channels values; returns the frames decoded, 0 at the end.
    std::uint32_t Read(std::int16_t* destination, std::uint32_t frames);
    // Back to the first frame.
    void Rewind();

    bool IsOpen() const { return decoder_ != nullptr; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    std::uint32_t LengthFrames() const { return lengthFrames_; }

private:
    void Close();

    std::string bytes_;
    stb_vorbis* decoder_ = nullptr;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::uint32_t lengthFrames_ = 0;
};

}  // namespace vesk
