/*
 * Turns a wavelength into RGB in two passes: one set of bands picks the hue, a second gives a
 * brightness factor for the ends of the range, and their product is gamma-corrected.
 */
#include "util/WavelengthColour.h"

#include <cmath>

namespace tarvik {

void PWavelengthToRGB(float (&rgb)[3], double x)
{
    double r = 0.0, g = 0.0, b = 0.0;
    // Bands have inclusive whole-number bounds: a wavelength between two of
    // them (439.5) is black.
    if (x >= 380 && x <= 439) {
        r = (440 - x) * 0.016666666666666666;
        b = 1.0;
    } else if (x >= 440 && x <= 489) {
        g = (x - 440) * 0.02;
        b = 1.0;
    } else if (x >= 490 && x <= 509) {
        g = 1.0;
        b = (510 - x) * 0.05;
    } else if (x >= 510 && x <= 579) {
        r = (x - 510) * 0.014285714285714285;
        g = 1.0;
    } else if (x >= 580 && x <= 644) {
        r = 1.0;
        g = (645 - x) * 0.015384615384615385;
    } else if (x >= 645 && x <= 780) {
        r = 1.0;
    }

    // At 400 the factor is 0.3 + 0.0175 * 20 = 0.65, so red 40/60 ends near 0.51 and blue 1.0 near
    // 0.71.
    double f = 0.0;
    if (x >= 380 && x <= 419)
        f = 0.3 + 0.0175 * (x - 380);
    else if (x >= 420 && x <= 650)
        f = 1.0;
    else if (x >= 651 && x <= 780)
        f = 0.3 + (780 - x) * 0.005384615384615384;

    auto adjust = [f](double c) { return c == 0.0 ? 0.0f : static_cast<float>(std::pow(f * c, 0.8)); };
    rgb[0] = adjust(r);
    rgb[1] = adjust(g);
    rgb[2] = adjust(b);
}

} // namespace tarvik
