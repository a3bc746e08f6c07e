// The interface library's own code is not in the Windows build (Debian ships it for Linux
// only); its header's containers, which the device's interface operations read, allocate
// through these two functions.
#include <imgui.h>

#include <cstdlib>

namespace ImGui {

void* MemAlloc(size_t size) {
    return std::malloc(size);
}

void MemFree(void* pointer) {
    std::free(pointer);
}

}  // namespace ImGui
