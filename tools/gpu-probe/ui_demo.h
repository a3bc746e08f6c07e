#pragma once
#include <string>

#include "engine/gpu/device.h"

namespace vesk::gpu::probe {

// Draws the interface demo for the frames given; writes the last one to `screenshot`
// when a name is given. 0 when everything could be made and drawn.
int RunUiDemo(Device& device, int frames, const std::string& screenshot);

}  // namespace vesk::gpu::probe
