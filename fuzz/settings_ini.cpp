// The settings file is total: any text loads into settings without failing, and the text
// those settings write reads back into settings that write the very same text again, so
// a saved file never changes on the next start.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/foundation/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk::Settings first;
    first.LoadText(text);
    const std::string once = first.SaveText();
    vesk::Settings second;
    second.LoadText(once);
    if (second.SaveText() != once) std::abort();
    return 0;
}
