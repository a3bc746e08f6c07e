#include <gtest/gtest.h>

#include "game/core/pcg32.h"

namespace qz {
namespace {

// The generator's step for any stream, as the generator's authors define it, to check the
// game's fixed-stream step against their published demonstration output.
std::uint32_t StepOnStream(std::uint64_t& state, std::uint64_t increment) {
    const std::uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    const std::uint32_t xorshifted = std::uint32_t(((old >> 18) ^ old) >> 27);
    const std::uint32_t rot = std::uint32_t(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

TEST(Pcg32, MatchesThePublishedDemonstrationOutput) {
    // Seeded with 42 on stream 54 the generator's demonstration prints these six outputs.
    const std::uint64_t increment = (54ULL << 1) | 1;
    std::uint64_t state = 0;
    StepOnStream(state, increment);
    state += 42;
    StepOnStream(state, increment);
    for (std::uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(StepOnStream(state, increment), expected);
}

TEST(Pcg32, GameStepIsTheDefaultStream) {
    std::uint64_t game = PcgSeed(7), reference = PcgSeed(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(PcgNext(game), StepOnStream(reference, kPcgIncrement));
    EXPECT_EQ(game, reference);
}

TEST(Pcg32, SeedingEqualsThePublishedProcedure) {
    for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        std::uint64_t state = 0;
        PcgNext(state);
        state += seed;
        PcgNext(state);
        EXPECT_EQ(PcgSeed(seed), state) << seed;
    }
}

}  // namespace
}  // namespace qz
