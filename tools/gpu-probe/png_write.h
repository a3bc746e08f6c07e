#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::gpu::probe {

// Writes RGBA pixels (rows top to bottom, packed) as a PNG and prints the file, its size and
// its first texel; false with a message when it can't.
bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba);

}  // namespace vesk::gpu::probe
