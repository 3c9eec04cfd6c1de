/*
 * Pins down the number helpers for audio state: decay factors, flushing of tiny values and
 * limiting, each with NaN and infinite input.
 */
#include "modules/audio/common/ModuleMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

TEST(ModuleMath, DecayCoefficientReachesOnePercentAfterItsTime)
{
    // The factor is 0.01^(1/441), about 0.9896 per sample. Times of zero or less and NaN give 0,
    // an instant decay, while an infinite time gives 1, no decay.
    const double c = ModuleMath::decayCoefficient(441.0);
    EXPECT_NEAR(std::pow(c, 441.0), 0.01, 1e-12);
    EXPECT_EQ(ModuleMath::decayCoefficient(0.0), 0.0);
    EXPECT_EQ(ModuleMath::decayCoefficient(-10.0), 0.0);
    EXPECT_EQ(ModuleMath::decayCoefficient(std::nan("")), 0.0);
    EXPECT_EQ(ModuleMath::decayCoefficient(std::numeric_limits<double>::infinity()), 1.0);
}

TEST(ModuleMath, StatesBelowTheFloorOrNotFiniteBecomeZero)
{
    // The sign doesn't matter to the floor, which lies between 9e-11 and 2e-10.
    EXPECT_EQ(ModuleMath::flushState(9e-11), 0.0);
    EXPECT_EQ(ModuleMath::flushState(-9e-11), 0.0);
    EXPECT_EQ(ModuleMath::flushState(2e-10), 2e-10);
    EXPECT_EQ(ModuleMath::flushState(std::nan("")), 0.0);
    EXPECT_EQ(ModuleMath::flushState(-std::numeric_limits<double>::infinity()), 0.0);
}

TEST(ModuleMath, ClampOrLimitsAndReplacesNaN)
{
    EXPECT_EQ(ModuleMath::clampOr(-1.0, 0.0, 10.0, 5.0), 0.0);
    EXPECT_EQ(ModuleMath::clampOr(11.0, 0.0, 10.0, 5.0), 10.0);
    EXPECT_EQ(ModuleMath::clampOr(std::nan(""), 0.0, 10.0, 5.0), 5.0);
    // Infinity is limited like a large number; the fallback 5 is for NaN.
    EXPECT_EQ(ModuleMath::clampOr(std::numeric_limits<double>::infinity(), 0.0, 10.0, 5.0), 10.0);
}

} // namespace
} // namespace tarvik
