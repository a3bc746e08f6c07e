#pragma once
// One open Ogg Vorbis music file: the file's bytes held in memory and the reference
// decoder (libvorbisfile) reading them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct OggVorbis_File;

namespace vesk {

// A file chained from more streams than this is refused before the decoder sees it: the
// decoder keeps every stream's headers (some 36 KB each) from the moment it opens, and a
// music track is one stream, or a few put end to end.
inline constexpr std::size_t kMostOggStreams = 64;
// The longest music played, in seconds: a file that claims more is refused, and decoding
// stops there whatever the file claims.
inline constexpr std::uint64_t kLongestMusicSeconds = 3600;

class OggStream {
public:
    OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;
    OggStream(OggStream&& other) noexcept;
    OggStream& operator=(OggStream&& other) noexcept;
    ~OggStream();

    // Reads the whole file (the mounted packs stand in for a missing one) and opens it.
    // Errors: "cannot open <name>", or "<name>: " and the reason OpenData gives.
    bool Open(const std::filesystem::path& path, std::string& error);
    // Opens the bytes, which the stream keeps. Errors: "too big", "more than 64 chained
    // streams", "not Ogg Vorbis", "a damaged Ogg Vorbis header", "an unknown Vorbis
    // version", "only mono or stereo", "an unusable sample rate", "longer than an hour".
    // On failure nothing stays open.
    bool OpenData(std::string bytes, std::string& error);

    // Decodes up to `frames` frames of 16-bit interleaved samples into destination, which
    // holds frames × channels values; returns the frames decoded, 0 at the end. A damaged
    // stretch is skipped; the stream ends where the file can't be decoded any more or where
    // a chained part has another channel count or sample rate, and after an hour of music
    // whatever the file claims (that counts as damage).
    std::uint32_t Read(std::int16_t* destination, std::uint32_t frames);
    // Back to the first frame.
    void Rewind();

    bool IsOpen() const { return decoder_ != nullptr; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    std::uint32_t LengthFrames() const { return lengthFrames_; }
    // True once Read skipped a damaged stretch or ended early for one, until the next open.
    bool Damaged() const { return damaged_; }

    // The file's bytes and the read position the decoder's callbacks use; kept at one
    // address while the stream moves.
    struct Source {
        std::string bytes;
        std::size_t at = 0;
    };

private:
    void Close();
    // The most frames one pass through the music decodes.
    std::uint64_t LongestFrames() const;
    // Opens the decoder on source_; a negative libvorbisfile code when it can't.
    int StartDecoder();

    std::unique_ptr<Source> source_;
    std::unique_ptr<OggVorbis_File> decoder_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::uint32_t lengthFrames_ = 0;
    std::uint64_t decodedFrames_ = 0;  // since the decoder last started
    bool damaged_ = false;
};

}  // namespace vesk
