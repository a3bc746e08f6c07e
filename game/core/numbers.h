#pragma once
// Conversions of outside numbers (JSON, command text) to the game's integers, and the
// saturating arithmetic the rules use so that no value read from a file can overflow.
#include <cmath>
#include <cstdint>
#include <limits>

namespace qz {

// A double truncated towards zero and clamped to the range of T; NaN reads as 0.
template <class T>
T SaturateTo(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = double(std::numeric_limits<T>::min());
    // The largest double below 2^bits, so that the cast back is always in range.
    constexpr double hi = double(std::numeric_limits<T>::max());
    if (value <= lo) return std::numeric_limits<T>::min();
    if (value >= hi) return std::numeric_limits<T>::max();
    return T(value);
}

inline std::int32_t ToInt32(double value) { return SaturateTo<std::int32_t>(value); }
inline std::uint32_t ToUint32(double value) { return SaturateTo<std::uint32_t>(value); }
inline std::uint64_t ToUint64(double value) { return SaturateTo<std::uint64_t>(value); }

// A 64-bit intermediate result clamped to 32 bits.
inline std::int32_t Clamp32(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

// Adds to a 32-bit counter, stopping at its limits instead of overflowing.
inline void AddTo(std::int32_t& counter, std::int64_t amount) { counter = Clamp32(std::int64_t(counter) + amount); }

}  // namespace qz
