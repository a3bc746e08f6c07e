#pragma once
// What a fragment shader's SPIR-V declares at the device's texture bindings.
#include <cstddef>
#include <cstdint>

namespace vesk::gpu {

// The kind of image a shader reads at a texture binding: component + 3 x shape, with
// component 0 float, 1 unsigned integer, 2 signed integer and shape 0 2D, 1 2D array, 2 3D.
using ImageKind = uint8_t;
constexpr int kImageKinds = 9;

// Fills kinds[0..16] with the image kind declared at bindings 16 to 32 (0 where nothing is
// declared); leaves the table alone for code that is not SPIR-V.
void ReflectImageKinds(const void* code, size_t bytes, ImageKind kinds[17]);

}  // namespace vesk::gpu
