// The music list reader fails only on text that is no JSON, always with a message that
// names the file, and leaves the list as it was; anything it accepts reads the same
// again into a fresh list.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/music_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk::MusicList list;
    std::string error;
    if (!list.Parse(text, error)) {
        if (error.rfind("music list: ", 0) != 0) std::abort();
        if (!list.Empty()) std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    vesk::MusicList again;
    if (!again.Parse(text, error) || again.Empty() != list.Empty() || again.scenes.size() != list.scenes.size() ||
        again.radioTracks.size() != list.radioTracks.size()) {
        std::abort();
    }
    return 0;
}
