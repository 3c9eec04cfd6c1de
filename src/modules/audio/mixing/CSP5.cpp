/*
 * Turns one angle into five speaker gains and multiplies the mono input by them. The parameter's
 * change handler evaluates the series and hands the result to the glide as targets; process and
 * processSample take their gains from that glide, by block or by sample, and never evaluate the
 * series themselves.
 */
#include "modules/audio/mixing/CSP5.h"

#include "model/context/DSPInfo.h"

#include <cmath>
#include <numbers>

namespace tarvik {

namespace {

// Per output: c0, then (cos, sin) of theta, 2 theta, 3 theta, 4 theta.
constexpr double kSeries[5][9] = {
    {0.35579, -0.35965, -0.42548, -0.06361, 0.11778, 0.00012, 0.04692, 0.02722, 0.06146},     // Ls
    {0.16656, 0.24162, -0.27215, -0.05322, -0.22189, -0.08418, -0.05939, -0.06994, -0.08435}, // Lf
    {0.10492, 0.33223, 0.0, 0.265, 0.0, 0.16902, 0.0, 0.05978, 0.0},                          // C
    {0.16656, 0.24162, 0.27215, -0.05322, 0.22189, -0.08418, 0.05939, -0.06994, 0.08435},     // Rf
    {0.35579, -0.35965, 0.42548, -0.06361, -0.11778, 0.00012, -0.04692, 0.02722, -0.06146},   // Rs
};
} // namespace

CSP5::CSP5()
{
    declare(kTypeId, "Continuous Surround Panner").addFlags(FlagStepByStep);
    pins(SignalSample, {""}, {"Ls", "Lf", "C", "Rf", "Rs"});
    param(Angle, "angle").range(-180, 180).value(0).step(0.01).decimals(3)
        .onChange([this] {
            double gains[5];
            gainsFor(param(Angle).value(), gains);
            glide_.setTargets(gains);
        });
}

void CSP5::gainsFor(double degrees, double (&gains)[5])
{
    const double pa = std::numbers::pi * degrees;
    // The factors are 1/180 to 4/180, giving one to four times the angle in radians: 90 degrees
    // becomes pi/2, pi, 3 pi/2 and 2 pi.
    const double angles[4] = {pa * 0.005555555555555556, pa * 0.011111111111111112, pa * 0.016666666666666666,
                              pa * 0.022222222222222223};
    double c[4];
    double s[4];
    for (int h = 0; h < 4; ++h) {
        c[h] = std::cos(angles[h]);
        s[h] = std::sin(angles[h]);
    }
    for (int o = 0; o < 5; ++o) {
        // Left and right rows differ only in the sign of their sine terms, so a negated angle
        // swaps the two sides. At 0 degrees the sines vanish and C gets the sum of its cosine
        // terms, 0.93095.
        const double* k = kSeries[o];
        double g = k[0];
        for (int h = 0; h < 4; ++h)
            g += k[1 + 2 * h] * c[h] + k[2 + 2 * h] * s[h];
        gains[o] = g;
    }
}

void CSP5::initialize()
{
    // Without settings the length is the one for 44.1 kHz; at 48 kHz it is 279 samples.
    glide_.setLength(GainGlide<5>::lengthFor(getDSPInfo() ? dsp().sampleRate : 44100.0));
}

void CSP5::dspInfoChanged()
{
    initialize();
}

void CSP5::process()
{
    const uint32_t n = blockSize();
    const Sample* x = in(Signal);
    const uint32_t k = glide_.beginBlock(n);
    // Samples form the outer loop because step() moves all five gains at once.
    for (uint32_t i = 0; i < k; ++i) {
        for (int o = 0; o < 5; ++o)
            out(o)[i] = static_cast<Sample>(x[i] * glide_.gain(o));
        glide_.step();
    }
    // Has to come before the gains are read below: it puts a finished glide exactly on its
    // targets.
    glide_.endBlock();
    for (int o = 0; o < 5; ++o) {
        const double g = glide_.gain(o);
        Sample* y = out(o);
        for (uint32_t i = k; i < n; ++i)
            y[i] = static_cast<Sample>(x[i] * g);
    }
}

void CSP5::processSample()
{
    double g[5];
    glide_.nextSample(g);
    const double x = stepIn(Signal);
    for (int o = 0; o < 5; ++o)
        stepOut(o) = static_cast<Sample>(x * g[o]);
}

} // namespace tarvik
