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
    // The type's largest value as a double: exact for 32 bits, rounded up to 2^64 for 64 bits.
    // Everything at or above it saturates, so the cast below only sees values in range.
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

// Adds to a 32-bit counter, stopping at its limits instead of overflowing, whatever the amount.
inline void AddTo(std::int32_t& counter, std::int64_t amount) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(std::int64_t(counter), amount, &sum)) sum = amount < 0 ? INT64_MIN : INT64_MAX;
    counter = Clamp32(sum);
}

}  // namespace qz
