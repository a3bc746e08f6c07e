#pragma once
// Numbers read from files as whole numbers and floats, safely.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vesk {

// Truncated towards zero and held to the 32-bit range, so that a modded file's 1e300 is the
// largest whole number and never undefined behaviour; NaN is 0.
inline std::int32_t WholeNumber(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Held to the float range, so that 1e300 is the largest float; NaN is 0.
inline float FloatNumber(double value) {
    constexpr double most = std::numeric_limits<float>::max();
    return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, -most, most));
}

}  // namespace vesk
