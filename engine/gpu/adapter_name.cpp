#include "engine/gpu/adapter_name.h"

#include "engine/foundation/text.h"

namespace vesk::gpu {

std::string AdapterNameFromUtf16(std::u16string_view description) {
    if (const size_t end = description.find(u'\0'); end != std::u16string_view::npos) {
        description = description.substr(0, end);
    }
    std::string name = ToNarrow(description);
    const size_t room = kAdapterNameBytes - 1;
    if (name.size() <= room) return name;
    // Back up over continuation bytes to the first byte of the character the cut falls in.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    return name;
}

}  // namespace vesk::gpu
