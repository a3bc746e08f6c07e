// Feeds arbitrary bytes to the music stream's Ogg Vorbis reader as the mixer uses it: open,
// decode in buffers to the end, rewind and decode again. It must never write outside the
// buffer it is given nor read outside the bytes; a stream it opens has one or two channels
// and a sample rate, and after a rewind it plays the same first buffer again. What it
// refuses comes with one of its messages.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/ogg_stream.h"

namespace {

constexpr std::uint32_t kBufferFrames = 1024;
// Damaged pages can hold many tiny packets of a few thousand samples each; decoding stops
// here so one input can't take minutes.
constexpr std::uint64_t kMostSamples = std::uint64_t(1) << 22;

bool KnownRefusal(const std::string& error) {
    return error == "too big" || error == "more than 64 chained streams" || error == "longer than an hour" ||
           error == "not Ogg Vorbis" || error == "a damaged Ogg Vorbis header" ||
           error == "an unknown Vorbis version" || error == "only mono or stereo" || error == "an unusable sample rate";
}

// Decodes one buffer into a vector of exactly its size, so a write past it is caught.
std::vector<std::int16_t> ReadBuffer(vesk::OggStream& stream) {
    std::vector<std::int16_t> buffer(std::size_t(kBufferFrames) * std::size_t(stream.Channels()));
    const std::uint32_t frames = stream.Read(buffer.data(), kBufferFrames);
    if (frames > kBufferFrames) std::abort();
    buffer.resize(std::size_t(frames) * std::size_t(stream.Channels()));
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vesk::OggStream stream;
    std::string error;
    if (!stream.OpenData(std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (stream.IsOpen() || !KnownRefusal(error)) std::abort();
        return 0;
    }
    if ((stream.Channels() != 1 && stream.Channels() != 2) || stream.SampleRate() <= 0) std::abort();

    const std::vector<std::int16_t> first = ReadBuffer(stream);
    std::uint64_t samples = first.size();
    for (std::vector<std::int16_t> more = first; !more.empty() && samples < kMostSamples; samples += more.size()) {
        more = ReadBuffer(stream);
    }
    stream.Rewind();
    if (ReadBuffer(stream) != first) std::abort();

    // A moved stream carries on from where it was; the one moved from is closed.
    vesk::OggStream moved = std::move(stream);
    if (stream.IsOpen() || !moved.IsOpen()) std::abort();
    ReadBuffer(moved);
    return 0;
}
