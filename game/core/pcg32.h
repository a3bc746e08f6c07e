#pragma once
// The game's one random generator: 64-bit state, 32-bit output (XSH RR), with the
// generator's default multiplier and increment. Its whole state is one 64-bit number,
// so it is copied and saved with the world.
#include <cstdint>

namespace qz {

inline constexpr std::uint64_t kPcgMultiplier = 6364136223846793005ULL;
inline constexpr std::uint64_t kPcgIncrement = 1442695040888963407ULL;

// The state after seeding: state 0, one step, the seed added, one step.
constexpr std::uint64_t PcgSeed(std::uint64_t seed) { return seed * kPcgMultiplier + 0x1A08EE1184BA6D32ULL; }

// Returns the next output and advances the state.
constexpr std::uint32_t PcgNext(std::uint64_t& state) {
    const std::uint64_t old = state;
    state = old * kPcgMultiplier + kPcgIncrement;
    const std::uint32_t xorshifted = std::uint32_t(((old >> 18) ^ old) >> 27);
    const std::uint32_t rot = std::uint32_t(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace qz
