/*
 * Opens each library with RTLD_NODELETE, so no later dlclose can unload it; a library that doesn't
 * open is skipped.
 */
#include "engine/gpu/vulkan/keep_loaded.h"

#include <dlfcn.h>

#include <initializer_list>

namespace vesk::gpu {

void KeepVulkanLoaded() {
    for (const char* name : {"libvulkan.so.1", "libvulkan_lvp.so", "libVkLayer_khronos_validation.so"}) {
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
}

}  // namespace vesk::gpu
