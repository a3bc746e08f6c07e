#pragma once
// The adapter name the Direct3D back ends report, from DXGI's UTF-16 description.
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::gpu {

// The name is kept in at most this many bytes, its terminator included.
inline constexpr size_t kAdapterNameBytes = 128;

// The description up to its first NUL, in UTF-8, cut to fit kAdapterNameBytes less the
// terminator. The cut falls between characters, never inside one.
std::string AdapterNameFromUtf16(std::u16string_view description);

}  // namespace vesk::gpu
