#pragma once
#include "engine/gpu/device.h"

namespace vesk::gpu::probe {

// Runs the device's checks, printing one PASS or FAIL line each; 0 when all passed.
int RunSelfTest(Device& device);

}  // namespace vesk::gpu::probe
