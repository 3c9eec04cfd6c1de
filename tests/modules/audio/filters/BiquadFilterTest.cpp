/*
 * Checks Filter twice over: as plain maths, by evaluating the transfer function of its computed
 * coefficients, and as a running module inside a ModuleBench. In the bench tests parameter 0 picks
 * the type, input 0 carries the signal, input 1 the cutoff, and inputs 2 and 3 the bandwidth and
 * gain. Control inputs take effect while blocks run, so a test sets them, runs a block and then
 * reads the coefficients or the output. Several tests call computeCoefficients with the values the
 * module should have used and compare the two results.
 */
#include "modules/audio/filters/Filter.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kTol = sizeof(Sample) == sizeof(double) ? 1e-12 : 2e-6;

// |H| of the coefficients at frequency hz.
double magnitude(const Filter::Coefficients& c, double hz, double fs)
{
    // One sample of delay on the unit circle. At 0 Hz z1 is 1; at half the rate the angle is -pi
    // and z1 is -1, so the response there is (b0 - b1 + b2) / (1 - a1 + a2).
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / fs);
    const std::complex<double> z2 = z1 * z1;
    // The coefficients are normalised to a0 = 1, hence the literal 1 that starts the denominator.
    return std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

TEST(BiquadFilter, ResponsesOfTheEightTypes)
{
    const double fs = 44100;
    // Probes sit where the exact answer is known: 0 Hz, half the rate or the centre. Peaking at 0
    // dB and all-pass are flat, so any probe works for them. A gain of 12 dB becomes 10^(12/20),
    // about 3.98.
    const struct {
        int type;
        double fc, bw, gainDb;
        double at;    // frequency probed
        double want;  // |H| there
    } cases[] = {
        {Filter::LowPass, 1000, 1, 0, 0, 1.0},
        {Filter::LowPass, 1000, 1, 0, 22050, 0.0},
        {Filter::HighPass, 1000, 1, 0, 0, 0.0},
        {Filter::HighPass, 1000, 1, 0, 22050, 1.0},
        {Filter::BandPass, 1000, 1, 0, 1000, 1.0},
        {Filter::BandPass, 5000, 0.3, 0, 5000, 1.0},
        {Filter::Notch, 1000, 1, 0, 1000, 0.0},
        {Filter::Notch, 1000, 1, 0, 0, 1.0},
        {Filter::PeakingBand, 1000, 1, 12, 1000, std::pow(10.0, 12.0 / 20)},
        {Filter::PeakingBand, 1000, 1, 0, 3000, 1.0},
        {Filter::LowShelf, 1000, 1, 6, 0, std::pow(10.0, 6.0 / 20)},
        {Filter::LowShelf, 1000, 1, 6, 22050, 1.0},
        {Filter::HighShelf, 1000, 1, -6, 22050, std::pow(10.0, -6.0 / 20)},
        {Filter::HighShelf, 1000, 1, -6, 0, 1.0},
        {Filter::AllPass, 1000, 1, 0, 0, 1.0},
        {Filter::AllPass, 1000, 1, 0, 1000, 1.0},
        {Filter::AllPass, 1000, 1, 0, 7777, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.at);
        Filter::Coefficients k;
        // A refusal ends the test here, because k could not be evaluated meaningfully afterwards.
        ASSERT_TRUE(Filter::computeCoefficients(c.type, c.fc, c.bw, c.gainDb, fs, k));
        EXPECT_NEAR(magnitude(k, c.at, fs), c.want, 1e-9);
    }
}

TEST(BiquadFilter, BandPassAtItsCentrePassesASineUnchanged)
{
    ModuleBench bench(44100, 64);
    Filter& f = bench.load(new Filter);
    bench.setParameter(0, Filter::BandPass);
    std::vector<Sample> sine(44100);
    // The sine has the same 2000 Hz as the cutoff input, so it sits at the centre, where the gain
    // is 1.
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<Sample>(std::sin(2 * M_PI * 2000 * i / 44100.0));
    bench.setInput(0, sine);
    bench.setInputConstant(1, 2000);
    bench.runBlocks(44100 / 64);
    double peak = 0;
    const auto& y = bench.output(0);
    // Only the last 2000 samples count, so the start-up transient has died away. One period is
    // 22.05 samples, but 441 samples hold 20 whole periods at 441 different phases, so some sample
    // falls very near the crest.
    for (size_t i = y.size() - 2000; i < y.size(); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(y[i])));
    EXPECT_NEAR(peak, 1.0, 2e-3);
    EXPECT_EQ(f.filterType(), Filter::BandPass);
}

TEST(BiquadFilter, ControlInputsAndTheirDefaults)
{
    ModuleBench bench(44100, 64);
    Filter& f = bench.load(new Filter);
    bench.setParameter(0, Filter::PeakingBand);
    bench.setInputConstant(0, 0.5);
    bench.setInputConstant(1, 0);   // below 0.25 Hz
    bench.setInputConstant(2, -3);  // ignored without a cable
    bench.setInputConstant(3, 12);  // ignored without a cable
    bench.runBlocks(1);
    Filter::Coefficients want;
    // The expected set uses the 0.25 Hz floor for the cutoff and the unconnected defaults,
    // bandwidth 1 and gain 0 dB.
    Filter::computeCoefficients(Filter::PeakingBand, 0.25, 1, 0, 44100, want);
    EXPECT_DOUBLE_EQ(f.coefficients().b0, want.b0);
    EXPECT_DOUBLE_EQ(f.coefficients().a2, want.a2);
    // 0 dB peaking: the signal passes unchanged.
    EXPECT_NEAR(bench.output(0).back(), 0.5, 1e-12);

    // Once connected, both inputs are read: the bandwidth of -3 is raised to 0.001, while the gain
    // of 12 is taken as it is.
    f.channelConnectionOperation(Nodlet::Inputs, 2, Nodlet::Connect);
    f.channelConnectionOperation(Nodlet::Inputs, 3, Nodlet::Connect);
    bench.runBlocks(1);
    Filter::computeCoefficients(Filter::PeakingBand, 0.25, 0.001, 12, 44100, want);
    EXPECT_DOUBLE_EQ(f.coefficients().b0, want.b0);
    EXPECT_DOUBLE_EQ(f.coefficients().a1, want.a1);
}

TEST(BiquadFilter, CutoffAtOrAboveNyquistOrNotANumberKeepsTheOutputFinite)
{
    // A cutoff at half the rate or above, infinity and NaN could each turn a recursive filter
    // unstable or NaN.
    for (double fc : {22050.0, 30000.0, 1e9, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(fc);
        for (int type = 0; type < 8; ++type) {
            // A fresh module for each pair keeps one case's history out of the next.
            ModuleBench bench(44100, 64);
            bench.load(new Filter);
            bench.setParameter(0, type);
            bench.setInputConstant(0, 0.7);
            bench.setInputConstant(1, static_cast<Sample>(fc));
            bench.runBlocks(4);
            // Back to an ordinary cutoff: a non-finite value left in the history would feed back
            // into this block.
            bench.setInputConstant(1, 1000);
            bench.runBlocks(1);
            for (Sample v : bench.output(0))
                ASSERT_TRUE(std::isfinite(static_cast<double>(v))) << "type " << type;
        }
    }
}

TEST(BiquadFilter, TypeChangeStartsFromAnEmptyHistory)
{
    ModuleBench bench(44100, 64);
    bench.load(new Filter);
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 500);
    bench.runBlocks(10);
    bench.setParameter(0, Filter::HighPass);
    // Makes index 0 below the first sample after the type change.
    bench.clearOutputs();
    bench.runBlocks(1);
    Filter::Coefficients k;
    // Leftover input history would show clearly: for a high-pass b0 + b1 + b2 is 0, so a history
    // of ones would cancel the b0 that is expected here.
    Filter::computeCoefficients(Filter::HighPass, 500, 1, 0, 44100, k);
    // y0 = b0 x with an empty history.
    EXPECT_NEAR(bench.output(0)[0], k.b0, kTol);
}

} // namespace
} // namespace tarvik
