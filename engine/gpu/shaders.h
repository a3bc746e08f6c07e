#pragma once
// SPIR-V of the engine's own shaders, compiled from GLSL at build time and embedded.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vesk::gpu {

struct ShaderCode {
    const uint32_t* words = nullptr;
    size_t bytes = 0;
};

// The shader compiled from engine/gpu/shaders/<name> ("ui.vert", "solid.frag", ...);
// empty for a name that has none.
ShaderCode EmbeddedShader(std::string_view name);

}  // namespace vesk::gpu
