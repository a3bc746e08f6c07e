#pragma once
#include "engine/gpu/device.h"

namespace vesk::gpu {

// The target a device draws into for an SDL window: the window and its native handle.
WindowTarget MakeWindowTarget(SDL_Window* window);

}  // namespace vesk::gpu
