#pragma once
#include <string_view>

#include "engine/gpu/shaders.h"

namespace vesk::gpu {

// Shaders compiled from engine/gpu/tests/shaders by the build, for the tests alone.
ShaderCode TestShader(std::string_view name);

}  // namespace vesk::gpu
