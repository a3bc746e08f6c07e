#pragma once
// For the executables that start a Vulkan device under the leak checker (the tests, the
// probe tool, the benchmarks): include this in exactly one source file of the executable,
// and call KeepVulkanLoaded before the first device starts.
//
// The Vulkan loader and the software driver are unloaded when the last instance goes, and
// the leak checker can then no longer name the allocations they keep for the process's
// life. Keeping them loaded lets it name them, and the suppressions below pass over them.
#include "engine/gpu/vulkan/keep_loaded.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libdbus\nleak:libvulkan\nleak:libvulkan_lvp\n"
           "leak:libLLVM\nleak:libVkLayer_khronos_validation\n";
}
