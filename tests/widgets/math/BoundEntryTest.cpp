/*
 * Checks how typed text becomes a bound that must lie strictly on one side of the opposite bound,
 * for fractional clip bounds and whole-number counter bounds, and how bounds are written back as
 * text.
 */
#include "widgets/math/BoundEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

TEST(BoundEntry, ClipBoundsMustStayStrictlyOnTheirSide)
{
    const struct {
        const char* text;
        bool lower;
        double other;
        bool accepted;
        // Refused rows carry 0 only as a filler, since the result is compared for accepted rows
        // alone. With a lower bound and other at 1, "0,5" gives 0.5 (a comma works as the decimal
        // point), while "1" is refused because equal is not below.
        double value;
    } cases[] = {
        {"0,5", true, 1, true, 0.5},   {"0.5", true, 1, true, 0.5},  {"2", true, 1, false, 0},
        {"1", true, 1, false, 0},      {"1", false, 1, false, 0},    {"-3", false, -1, false, 0},
        {"abc", false, -1, false, 0},  {"", true, 1, false, 0},      {"1e3", false, -1, true, 1000},
        {"0.5x", true, 1, false, 0},   {"-1.5", true, 1, true, -1.5},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(BoundEntry::clipBound(c.text, c.lower, c.other, v), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(BoundEntry::clipText(-1.0), "-1.0");
    EXPECT_EQ(BoundEntry::clipText(1.0), "1.0");
}

TEST(BoundEntry, CounterBoundsAreWholeNumbersStrictlyOnTheirSide)
{
    const struct {
        const char* text;
        bool minimum;
        int other;
        bool accepted;
        int value;
    } cases[] = {
        {"3", true, 16, true, 3},         {"16", true, 16, false, 0},        {"12abc", true, 16, false, 0},
        {"", true, 16, false, 0},         {"2.5", true, 16, false, 0},       {"17", false, 1, true, 17},
        {"1", false, 1, false, 0},        {"-5", true, 16, true, -5},        {"99999999999", false, 1, false, 0},
        {"-2147483648", true, 0, true, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(BoundEntry::counterBound(c.text, c.minimum, c.other, v), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(BoundEntry::counterText(-12), "-12");
}

} // namespace
} // namespace tarvik
