#pragma once
// Reading numbers and flags out of JSON values into the game's integer fields.
// Numbers are truncated towards zero and saturate at the field's limits.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/foundation/json.h"
#include "game/core/numbers.h"

namespace qz {

inline std::int32_t Int32Of(const vesk::json::Value& value, std::int32_t otherwise = 0) {
    return value.IsNumber() ? ToInt32(value.AsNumber()) : otherwise;
}
inline std::uint32_t Uint32Of(const vesk::json::Value& value, std::uint32_t otherwise = 0) {
    return value.IsNumber() ? ToUint32(value.AsNumber()) : otherwise;
}
inline std::uint64_t Uint64Of(const vesk::json::Value& value, std::uint64_t otherwise = 0) {
    return value.IsNumber() ? ToUint64(value.AsNumber()) : otherwise;
}
inline std::int32_t ClampedOf(const vesk::json::Value& value, std::int32_t otherwise, std::int32_t lo,
                              std::int32_t hi) {
    const std::int32_t v = Int32Of(value, otherwise);
    return v < lo ? lo : v > hi ? hi : v;
}
// True only for JSON true.
inline bool FlagOf(const vesk::json::Value& value) { return value.IsBool() && value.AsBool(); }

// Fills numbers from the entries of an array; missing entries read as 0.
template <std::size_t N>
void ReadNumbers(const vesk::json::Value& array, std::array<std::int32_t, N>& numbers) {
    for (std::size_t i = 0; i < N; ++i) numbers[i] = Int32Of(array[i]);
}

template <std::size_t N>
vesk::json::Value NumbersToJson(const std::array<std::int32_t, N>& numbers) {
    vesk::json::Value out = vesk::json::Value::Array();
    for (std::int32_t n : numbers) out.Append(n);
    return out;
}

}  // namespace qz
