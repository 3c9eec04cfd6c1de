/*
 * Checks the meter's mapping from a level to pixel rows counted from the top, for the lit bar and
 * for the hold marker.
 */
#include "widgets/meters/PeakMeterScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

TEST(PeakMeterScale, CubeRootRowsAndHoldMarker)
{
    // At height 100, level 0.125 has the cube root 0.5 and lights from row 50. Row 100 means
    // nothing is lit, and -1 means no marker.
    struct Case {
        float level;
        int firstLit;
        int hold;
    } cases[] = {
        {1.0f, 0, 0},       {0.0f, 100, -1},   {0.125f, 50, 50},      {4.0f, 0, 0},
        {1e-9f, 99, -1},    {-0.5f, 100, -1},  {NAN, 100, -1},        {0.008f, 80, 80},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PeakMeterScale::firstLitRow(k.level, 100), k.firstLit) << k.level;
        EXPECT_EQ(PeakMeterScale::holdRow(k.level, 100), k.hold) << k.level;
    }
}

} // namespace
} // namespace tarvik
