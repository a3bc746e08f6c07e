// Feeds arbitrary bytes to the WAV reader. It must never read outside the bytes given;
// what it accepts is 16-bit audio with at least one channel that fits in the input, and
// what it refuses comes with one of its four messages.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vesk::SoundSamples samples;
    std::string error;
    if (vesk::ReadWav(data, size, samples, error)) {
        if (samples.channels < 1 || samples.samples.size() * 2 > size) std::abort();
        return 0;
    }
    if (error != "not a WAV file" && error != "truncated WAV chunk" && error != "only 16-bit PCM WAV is supported" &&
        error != "WAV has no data chunk") {
        std::abort();
    }
    return 0;
}
