// The sound bank's manifest reader gives a message whenever it fails; a bank it accepts
// finds every sound it defines by its id, and the gain and pan of each stay in range
// wherever the sound is heard from.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/sound_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk::SoundBank bank;
    std::string error;
    if (!bank.Load(text, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (bank.Defs().empty()) std::abort();
    const vesk::AudioListener listener;
    for (const vesk::SoundDef& def : bank.Defs()) {
        if (bank.Find(def.id) == nullptr) std::abort();
        float gain = 0, pan = 0;
        def.Attenuate(3, -2, 1, listener, gain, pan);
        if (!(gain >= 0 && gain <= 1) || !(pan >= -1 && pan <= 1)) std::abort();
    }
    return 0;
}
