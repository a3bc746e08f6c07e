#pragma once
#include <string>

#include "engine/gpu/device.h"

namespace vesk::gpu::probe {

// Renders the demonstration scene for the frames given, shows it in the window with the
// second camera's view and the capture beside it, prints the renderer's figures and
// writes the last frame to `screenshot` when a name is given. 0 when all went well.
int RunScene(Device& device, int frames, const std::string& screenshot);

}  // namespace vesk::gpu::probe
