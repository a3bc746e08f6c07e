#pragma once
// The surface of a window that was not made for Vulkan, made on its native window. This
// file is the one that knows the windowing system (X11 here).
#include <SDL2/SDL.h>

#include "engine/gpu/vulkan/vk.h"

namespace vesk::gpu {

// The instance extension the native surface needs.
const char* NativeSurfaceExtension();

// Makes the surface on the native window `handle`; false when the entry point, the
// display or the handle is missing, or when the call fails.
bool MakeNativeSurface(VkInstance instance, SDL_Window* window, void* handle, VkSurfaceKHR& surface);

// The native handle of an SDL window, for its WindowTarget; null when SDL has none.
void* NativeWindowHandle(SDL_Window* window);

}  // namespace vesk::gpu
