/*
 * Checks two numeric conversions into a target range: one refuses a source that is not finite, the
 * other gives NaN and the infinities a value too. The cases sit at the ends of the ranges, where
 * rounding, truncation and signedness decide the result, with doubles and integers as sources.
 */
#include "util/ConvertClamped.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tarvik {
namespace {

TEST(ConvertClamped, RefusesNonFiniteAndClampsToTheTargetRange)
{
    EXPECT_FALSE(convertClamped<int32_t>(std::nan("")));
    EXPECT_FALSE(convertClamped<int64_t>(HUGE_VAL));
    EXPECT_FALSE(convertClamped<float>(-HUGE_VALF));

    // INT64_MAX has no double of its own: 9223372036854775807.0 rounds to 2^63, one past the
    // range, and has to clamp. 9223372036854774784 is 2^63 - 1024, the largest double below that,
    // and converts exactly.
    const struct {
        double value;
        int64_t expected;
    } toInt64[] = {
        {1.2e290, INT64_MAX}, {-1.2e290, INT64_MIN}, {9223372036854775807.0, INT64_MAX},
        {-9223372036854775808.0, INT64_MIN}, {9223372036854774784.0, 9223372036854774784},
        {-2.9, -2}, {2.9, 2}, {-0.0, 0},
    };
    for (const auto& c : toInt64)
        EXPECT_EQ(convertClamped<int64_t>(c.value), c.expected) << c.value;

    EXPECT_EQ(convertClamped<int32_t>(1.7e308), INT32_MAX);
    EXPECT_EQ(convertClamped<int32_t>(-2147483648.9), INT32_MIN);
    EXPECT_EQ(convertClamped<int32_t>(1.7e308, 0, 63), 63);
    // Truncation comes first, so a fraction below the low end clamps up.
    EXPECT_EQ(convertClamped<int32_t>(0.5, 1, 64), 1);
    EXPECT_EQ(convertClamped<uint8_t>(-1.0), 0);
    EXPECT_EQ(convertClamped<float>(1e300), FLT_MAX);
    EXPECT_EQ(convertClamped<float>(0.25), 0.25f);
    EXPECT_EQ(convertClamped<double>(5.0, 0.0, 1.0), 1.0);

    EXPECT_EQ(convertClamped<int32_t>(int64_t(1) << 40), INT32_MAX);
    EXPECT_EQ(convertClamped<uint16_t>(-5), 0);
    // Read as a signed number this source would be -1 and seem in range, so the comparison has to
    // respect signedness.
    EXPECT_EQ(convertClamped<int32_t>(UINT64_MAX), INT32_MAX);
    EXPECT_EQ(convertClamped<int8_t>(100, int8_t(-5), int8_t(5)), 5);
    // The expected value is 2^63, as the conversion to double rounds INT64_MAX up by one.
    EXPECT_EQ(convertClamped<double>(INT64_MAX), 9223372036854775808.0);
}

// The total form: every double becomes a value of the target's range.
TEST(ConvertClamped, SaturatedGivesEveryValueAPlaceInTheRange)
{
    const double nan = std::nan("");
    const struct {
        double value;
        // nanValue is itself held to the range: 0 offered for 1 to 64 gives 1. Infinities ignore
        // it and go to the end on their side.
        int32_t low, high, nanValue, expected;
    } cases[] = {
        {nan, INT32_MIN, INT32_MAX, 0, 0},
        {nan, 1, 64, 0, 1},
        {HUGE_VAL, INT32_MIN, INT32_MAX, 0, INT32_MAX},
        {-HUGE_VAL, 0, 127, 0, 0},
        {1e308, 0, 127, 0, 127},
        {-2147483648.9, INT32_MIN, INT32_MAX, 0, INT32_MIN},
        {2147483647.9, INT32_MIN, INT32_MAX, 0, INT32_MAX},
        {-0.9, 0, 127, 5, 0},
        {99.99, 0, 127, 5, 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturated<int32_t>(c.value, c.low, c.high, c.nanValue), c.expected) << c.value;
    EXPECT_EQ(saturated<int64_t>(-HUGE_VAL), INT64_MIN);
    EXPECT_EQ(saturated<uint8_t>(300), 255);
}

} // namespace
} // namespace tarvik
