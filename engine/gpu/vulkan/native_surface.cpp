/*
 * Gets the X11 display and window out of an SDL window and makes a Vulkan surface on them. Both
 * lookups give null when the window is null or SDL runs on something other than X11.
 */
#include "engine/gpu/vulkan/native_surface.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

#include <cstdint>

namespace vesk::gpu {
namespace {

Display* WindowDisplay(SDL_Window* window) {
    SDL_SysWMinfo wm;
    // SDL reads the version from the struct to know its layout, so it must be filled in before the
    // query.
    SDL_VERSION(&wm.version);
    if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
    return wm.info.x11.display;
}

}  // namespace

const char* NativeSurfaceExtension() {
    return VK_KHR_XLIB_SURFACE_EXTENSION_NAME;
}

bool MakeNativeSurface(VkInstance instance, SDL_Window* window, void* handle, VkSurfaceKHR& surface) {
    // Null when the instance was made without the Xlib surface extension.
    auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    Display* display = WindowDisplay(window);
    if (!create || !display || !handle) return false;
    VkXlibSurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
    info.dpy = display;
    // The display comes from the SDL window, but the X window is the caller's handle.
    info.window = static_cast<::Window>(reinterpret_cast<uintptr_t>(handle));
    if (create(instance, &info, nullptr, &surface) != VK_SUCCESS) {
        surface = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

void* NativeWindowHandle(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(wm.info.x11.window));
}

}  // namespace vesk::gpu
