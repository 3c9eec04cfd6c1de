/*
 * Turns wavelengths in nanometres into red, green and blue and compares them with worked values,
 * then does the same for two notes whose pitch is carried up into light.
 */
#include "util/WavelengthColour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

TEST(WavelengthColour, BandEdgesFallOffAndGaps)
{
    const float edge = float(std::pow(0.3, 0.8)); // about 0.382
    // Between 440 and 490 green rises: 465 is halfway, giving 0.5 to the power 0.8. Both ends of
    // the spectrum fade to 0.3 before that power. 439.5 falls between two bands and is black.
    const struct {
        double nm;
        float r, g, b;
    } cases[] = {
        {380, edge, 0, edge},
        {440, 0, 0, 1},
        {465, 0, float(std::pow(0.5, 0.8)), 1},
        {510, 0, 1, 0},
        {580, 1, 1, 0},
        {645, 1, 0, 0},
        {780, edge, 0, 0},
        {781, 0, 0, 0},
        {379, 0, 0, 0},
        {439.5, 0, 0, 0},
        {-5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // No colour holds a 9, so black rows prove that zeros were written.
        float rgb[3] = {9, 9, 9};
        PWavelengthToRGB(rgb, c.nm);
        EXPECT_NEAR(rgb[0], c.r, 1e-6) << c.nm;
        EXPECT_NEAR(rgb[1], c.g, 1e-6) << c.nm;
        EXPECT_NEAR(rgb[2], c.b, 1e-6) << c.nm;
    }
}

TEST(WavelengthColour, PitchClassesRunFromRedToViolet)
{
    // Notes 66 and 77 raised 40 octaves into light.
    auto wavelength = [](int note) {
        const double f = 8.175798915643709 * std::pow(2.0, note / 12.0);
        return 272659.6521824831 / f;
    };
    // Note 69 is 440 Hz, and 272659.65 / 440 gives 619.68.
    EXPECT_NEAR(wavelength(69), 619.68, 0.01);
    float low[3], high[3];
    PWavelengthToRGB(low, wavelength(66));
    PWavelengthToRGB(high, wavelength(77));
    EXPECT_GT(low[0], 0.f);
    EXPECT_EQ(low[1], 0.f);
    EXPECT_EQ(low[2], 0.f);
    EXPECT_GT(high[0], 0.f);
    EXPECT_EQ(high[1], 0.f);
    EXPECT_GT(high[2], high[0]);
}

} // namespace
} // namespace tarvik
