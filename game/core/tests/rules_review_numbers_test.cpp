/*
 * Checks the conversions from double to whole numbers and the addition to a bounded counter, each
 * with a table of values at and around the limits. In both, a result out of range stops at the
 * nearest limit and doesn't wrap round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "game/core/numbers.h"

namespace qz {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Outside numbers reach the game as doubles; every one of them, the limits themselves and
// the nearest doubles around them included, truncates towards zero and saturates without
// ever casting an out-of-range double (which the sanitiser would stop).
TEST(Numbers, ConversionsTruncateAndSaturateAtTheLimits) {
    struct Case {
        double value;
        std::int32_t int32;
        std::uint32_t uint32;
        std::uint64_t uint64;
    };
    // Powers of two are exact as doubles, while UINT64_MAX is not and would round up to 2^64.
    // Doubles just below 2^64 lie 2048 apart, so the nearest one is 2^64 - 2048, which is
    // UINT64_MAX - 2047.
    const double twoTo63 = std::ldexp(1.0, 63), twoTo64 = std::ldexp(1.0, 64);
    const Case cases[] = {
        {kNan, 0, 0, 0},
        {kInf, INT32_MAX, UINT32_MAX, UINT64_MAX},
        {-kInf, INT32_MIN, 0, 0},
        {-0.75, 0, 0, 0},
        {2.9, 2, 2, 2},
        {-2.9, -2, 0, 0},
        {2147483647.0, INT32_MAX, 2147483647u, 2147483647u},
        {2147483647.9, INT32_MAX, 2147483647u, 2147483647u},
        {2147483648.0, INT32_MAX, 2147483648u, 2147483648u},
        {-2147483648.0, INT32_MIN, 0, 0},
        {-2147483648.9, INT32_MIN, 0, 0},
        {4294967295.0, INT32_MAX, UINT32_MAX, 4294967295u},
        {4294967295.5, INT32_MAX, UINT32_MAX, 4294967295u},
        {4294967296.0, INT32_MAX, UINT32_MAX, 4294967296u},
        {twoTo63, INT32_MAX, UINT32_MAX, std::uint64_t(1) << 63},
        {std::nextafter(twoTo64, 0.0), INT32_MAX, UINT32_MAX, UINT64_MAX - 2047},
        {twoTo64, INT32_MAX, UINT32_MAX, UINT64_MAX},
        {1e300, INT32_MAX, UINT32_MAX, UINT64_MAX},
        {-1e300, INT32_MIN, 0, 0},
    };
    // One value goes through all three conversions, as their limits differ: 2147483648.0 saturates
    // as a signed 32-bit number but fits both unsigned ones. NaN gives 0, and negative values give
    // 0 when unsigned.
    for (const Case& c : cases) {
        EXPECT_EQ(ToInt32(c.value), c.int32) << c.value;
        EXPECT_EQ(ToUint32(c.value), c.uint32) << c.value;
        EXPECT_EQ(ToUint64(c.value), c.uint64) << c.value;
    }
}

TEST(Numbers, CountersStopAtTheirLimits) {
    struct Case {
        std::int32_t counter;
        std::int64_t amount;
        std::int32_t after;
    };
    // In the last two cases the sum overflows even 64 bits, so the amount can't simply be added
    // and then clamped. INT32_MAX with -1 shows that a counter at its limit can still move back.
    const Case cases[] = {
        {0, 5, 5},
        {INT32_MAX - 1, 5, INT32_MAX},
        {INT32_MAX, INT64_MAX / 2, INT32_MAX},
        {INT32_MIN + 1, -5, INT32_MIN},
        {INT32_MIN, INT64_MIN / 2, INT32_MIN},
        {INT32_MAX, -1, INT32_MAX - 1},
        {5, INT64_MAX, INT32_MAX},
        {-5, INT64_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        // AddTo changes its argument, so it gets a copy and the failure message can still print
        // the starting value.
        std::int32_t counter = c.counter;
        AddTo(counter, c.amount);
        EXPECT_EQ(counter, c.after) << c.counter << " + " << c.amount;
    }
}

}  // namespace
}  // namespace qz
