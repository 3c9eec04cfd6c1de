/*
 * Runs each filter module through a bench and demands the same output, bit for bit, as a plain
 * reference loop in this file. A table of cases pairs a module factory and its control signals
 * with the reference that imitates it. The test feeds both from the same input vectors, once with
 * constant and once with moving controls. Because samples are compared for equality, the
 * references also copy the module's rounding: which states are narrowed to Sample, in what order
 * terms are added, and how often controls are read.
 */
#include "modules/audio/common/ModuleMath.h"
#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/filters/CrossoverFilter.h"
#include "modules/audio/filters/CrossoverSplit.h"
#include "modules/audio/filters/Filter.h"
#include "modules/audio/filters/LadderFilter.h"
#include "modules/audio/filters/MoogVCF.h"

#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

// The filters keep their coefficients while their control inputs hold and
// compute them again only where an input moves. Each case here runs a module
// on constant and on moving controls and compares it sample for sample with
// the plain form that computes the coefficients anew for every sample (or
// every block, where the module reads its controls once per block).
namespace tarvik {
namespace {

using test::ModuleBench;
using Signals = std::vector<std::vector<Sample>>;

constexpr double kCachingRate = 44100;
constexpr uint32_t kBlock = 64;
// 768 samples, which gives the moving control four phases of three blocks each.
constexpr size_t kLength = 12 * kBlock;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::vector<Sample> noise()
{
    return test::noiseSignal(kLength, 777);
}

// A control that holds for three blocks, then ramps sample by sample (with
// one NaN), then flips between two values every three samples, then steps
// at block boundaries.
std::vector<Sample> moving(double base, double spread)
{
    // With base 300 and spread 30000 this gives 300 up to sample 191, a ramp towards 30300 up to
    // 383, flips between 30300 and 300 up to 575, then 9300, 18300 and 27300 for the last three
    // blocks.
    std::vector<Sample> v(kLength);
    for (size_t i = 0; i < kLength; ++i) {
        double value;
        if (i < 3 * kBlock)
            value = base;
        else if (i < 6 * kBlock)
            value = base + spread * double(i - 3 * kBlock) / (3 * kBlock);
        else if (i < 9 * kBlock)
            value = (i / 3) % 2 ? base : base + spread;
        else
            value = base + spread * 0.3 * double(i / kBlock - 8);
        v[i] = static_cast<Sample>(value);
    }
    // Sample 202 lies inside a block and off the eight-sample grid, so only references that read
    // the control at every sample meet this NaN.
    v[3 * kBlock + 10] = std::numeric_limits<Sample>::quiet_NaN();
    return v;
}

// A second control that moves every five samples, also while the first holds.
std::vector<Sample> wobbling(double base, double spread)
{
    std::vector<Sample> v(kLength);
    // With base 0.2 and spread 0.9 the values are 0.2, 0.5, 0.8 and 1.1, repeating every 20
    // samples. The last one exceeds 1, so the resonance limits are reached too.
    for (size_t i = 0; i < kLength; ++i)
        v[i] = static_cast<Sample>(base + spread * double((i / 5) % 4) / 3.0);
    return v;
}

// Replaces NaN and both infinities by 0 before they can enter a recursive state, where they would
// stay.
double finiteOrZero(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

// The basic filter's block form, every coefficient computed at every sample.
Signals basicFilter(int kind, const Signals& in)
{
    const double period = 1.0 / kCachingRate;
    // The states are Sample rather than double, so with single-precision samples they round after
    // every step. Keeping them in double would break the exact comparison.
    Sample sy = 0, sx = 0;
    std::vector<Sample> y(kLength);
    for (size_t i = 0; i < kLength; ++i) {
        double fc = in[1][i];
        // The negated comparison also sends NaN to 0 Hz. Anything above half the rate, such as
        // 30300 Hz at 44100, works at 22050.
        fc = !(fc > 0.0) ? 0.0 : (fc > 0.5 * kCachingRate ? 0.5 * kCachingRate : fc);
        const double xi = finiteOrZero(in[0][i]);
        double out = 0;
        if (kind <= 1) {
            // At 0 Hz c is 1 and the state holds. Kind 1 returns the smoothed state, kind 0 what
            // the smoothing leaves of the input.
            const double c = std::exp(-kTwoPi * fc * period);
            const double s = (1.0 - c) * xi + c * double(sy);
            out = kind == 0 ? xi - s : s;
            sy = static_cast<Sample>(s);
        } else if (kind <= 3) {
            // At a quarter of the rate the cosine is 0 and k is 1. Past it k would drop below 1
            // and the square root below would be NaN, so each kind stays 0.001 Hz on its own side.
            double k;
            if (kind == 2)
                k = 2.0 * std::cos(kTwoPi * (fc > 0.25 * kCachingRate ? 0.25 * kCachingRate - 0.001 : fc) * period) + 1.0;
            else
                k = 1.0 - 2.0 * std::cos(kTwoPi * (fc < 0.25 * kCachingRate ? 0.25 * kCachingRate + 0.001 : fc) * period);
            // The smaller root of b + 1/b = 2k, so b stays within 0 to 1. At 0 Hz kind 2 has k = 3
            // and b = 3 - sqrt(8), about 0.172.
            const double b = k - std::sqrt(k * k - 1.0);
            out = kind == 2 ? xi / (1.0 + b) - b * double(sx) / (1.0 + b) : b * double(sx) / (1.0 + b) + xi / (1.0 + b);
            sx = static_cast<Sample>(xi);
        } else {
            // The coefficient a runs from 1 at 0 Hz (t = 0) towards -1 at half the rate, where t
            // becomes huge.
            const double t = std::tan(std::numbers::pi * fc * period);
            const double a = (1.0 - t) / (1.0 + t);
            out = kind == 4 ? (xi - double(sx)) * 0.5 * (1.0 + a) + a * double(sy)
                            : (xi + double(sx)) * 0.5 * (1.0 - a) + a * double(sy);
            sy = static_cast<Sample>(out);
            sx = static_cast<Sample>(xi);
        }
        y[i] = static_cast<Sample>(out);
    }
    return {y};
}

// The biquad reads its controls at each block start (bandwidth and gain
// inputs connected); coefficients that would not be finite keep the last.
Signals biquad(int type, const Signals& in)
{
    // Declared outside the loop because a block whose new coefficients are rejected goes on with
    // these.
    Filter::Coefficients c;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<Sample> y(kLength);
    for (size_t i = 0; i < kLength; ++i) {
        if (i % kBlock == 0) {
            // NaN is tested before std::max is applied, since std::max(NaN, 0.25) returns NaN. The
            // bandwidth needs no such test, as NaN > 0 is false and picks 0.001.
            const double fc = in[1][i];
            const double bw = in[2][i];
            Filter::computeCoefficients(type, std::isnan(fc) ? 0.25 : std::max(fc, 0.25), bw > 0.0 ? bw : 0.001,
                                        in[3][i], kCachingRate, c);
        }
        const double xi = in[0][i];
        const double yi = c.b0 * xi + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        // The older sample must move on before the newer one overwrites it.
        x2 = x1, x1 = xi, y2 = y1, y1 = yi;
        y[i] = static_cast<Sample>(yi);
        // States are flushed once, after the last sample of a block. Flushing at every sample
        // could change results within the block.
        if (i % kBlock == kBlock - 1)
            for (double* s : {&x1, &x2, &y1, &y2})
                *s = ModuleMath::flushState(*s);
    }
    return {y};
}

Signals moogBasic(const Signals& in, const DSPInfo& dsp)
{
    // For section k, u holds its previous input and s its previous output.
    double u[4] = {}, s[4] = {};
    std::vector<Sample> y(kLength);
    for (size_t i = 0; i < kLength; ++i) {
        const double r = ModuleMath::clampOr(in[2][i], 0.0, 1.0, 0.0);
        const double hz = ModuleMath::clampOr(in[1][i], 0.0, static_cast<double>(dsp.nyquistFloat), 0.0);
        // The top of the range is 1.16 at half the rate: 2500 Hz at 44100 gives about 0.13. The
        // 400 Hz base of the moving control gives 0.021 and is raised to 0.05.
        double f = hz / dsp.nyquist * 1.16;
        if (!(f >= 0.05))
            f = 0.05;
        const double f2 = f * f;
        const double fb = (1.0 - 0.15 * f2) * (4.0 * r);
        // A section settles at 1.3 / f times its input, so four of them give 1.3^4 / f^4. This
        // factor cancels f^4 and leaves a gain of about 1 at zero frequency for every cutoff when
        // there is no feedback.
        const double g = f2 * f2 * 0.35013;
        const double x = finiteOrZero(in[0][i]);
        const double decay = 1.0 - f;
        // The feedback takes the last section's output from the previous sample, as the current
        // one is not known yet.
        double stage = (x - fb * s[3]) * g;
        const double first = stage;
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            // Computed before u[k] is overwritten, because it needs the section's previous input.
            const double next = stage + 0.3 * u[k] + decay * s[k];
            u[k] = stage;
            s[k] = next;
            stage = next;
        }
        sum = ((s[0] + s[1]) + s[2]) + s[3];
        // A NaN or infinity in one term makes the whole sum non-finite, so one test covers the
        // four outputs and the first input. On failure the sample is 0 and the filter starts again
        // from silence.
        if (!std::isfinite(sum + first)) {
            std::fill(u, u + 4, 0.0);
            std::fill(s, s + 4, 0.0);
            stage = 0;
        }
        y[i] = static_cast<Sample>(stage);
    }
    return {y};
}

Signals ladder(const Signals& in, const DSPInfo& dsp)
{
    // The reciprocal of the 40000 in tune. For small signals tanh is nearly the identity, the two
    // cancel, and each stage becomes a linear one-pole.
    constexpr double kThermal = 0.000025;
    auto th = [](double v) { return std::tanh(v * kThermal); };
    // d[0] to d[3] are the stages, d[4] repeats the last stage, and d[5] is the last output, which
    // drives the feedback.
    double d[6] = {};
    std::vector<Sample> y(kLength);
    for (size_t i = 0; i < kLength; ++i) {
        const double r = ModuleMath::clampOr(in[2][i], 0.0, 0.994, 0.0);
        const double c = ModuleMath::clampOr(in[1][i], 0.0, static_cast<double>(dsp.nyquistFloat), 0.0);
        const double fc = c * (1.0 / dsp.sampleRate);
        const double fc2 = fc * fc;
        const double tune =
            (1.0 - std::exp(M_PI * fc * (0.649 * fc - 0.9988 + (-1.873 * fc - 0.4955) * fc2))) * 40000.0;
        const double feedback = 4.0 * r * (1.8409 * fc - 3.9364 * fc2 + 0.9968);
        const double x = finiteOrZero(in[0][i]);
        // Each input sample passes the four stages twice. The first pass uses the feedback from
        // the previous output.
        const double s0 = d[0] + tune * (std::tanh((x - feedback * d[5]) * kThermal) - th(d[0]));
        const double t0 = th(s0);
        const double s1 = d[1] + tune * (t0 - th(d[1]));
        const double t1 = th(s1);
        const double s2 = d[2] + tune * (t1 - th(d[2]));
        const double t2 = th(s2);
        const double s3 = d[3] + tune * (t2 - th(d[3]));
        // The second pass feeds back the mean of the first pass's last stage and that stage's
        // value from the previous sample.
        const double m = (s3 + d[4]) * 0.5;
        const double q0 = s0 + tune * (std::tanh((x - feedback * m) * kThermal) - t0);
        const double q1 = s1 + tune * (th(q0) - t1);
        const double q2 = s2 + tune * (th(q1) - t2);
        const double q3 = s3 + tune * (th(q2) - th(s3));
        // The output is the mean of the last stage over both passes.
        d[0] = q0, d[1] = q1, d[2] = q2, d[3] = q3, d[4] = q3, d[5] = (s3 + q3) * 0.5;
        double out = d[5];
        // d[4] can be left out of the sum because it equals d[3] here.
        if (!std::isfinite(d[0] + d[1] + d[2] + d[3] + d[5])) {
            std::fill(d, d + 6, 0.0);
            out = 0;
        }
        y[i] = static_cast<Sample>(out);
    }
    return {y};
}

// First-order crossover: the coefficient taken at every eighth sample.
Signals crossover(const Signals& in)
{
    CrossoverSplit split;
    split.setSampleRate(kCachingRate);
    Sample apOut = 0, apIn = 0;
    double coefficient = 0;
    std::vector<Sample> low(kLength), high(kLength);
    for (size_t i = 0; i < kLength; ++i) {
        // The block length of 64 is a multiple of 8, so this grid restarts at each block's first
        // sample. Control changes between grid points have no effect until the next one.
        if (i % 8 == 0)
            coefficient = split.firstOrderCoefficient(in[1][i]);
        // With h half the input, low is a + h and high is h - a. They add up to the input whatever
        // the coefficient is.
        const double h = 0.5 * finiteOrZero(in[0][i]);
        const double a = coefficient * (h - apOut) + apIn;
        apOut = static_cast<Sample>(a);
        apIn = static_cast<Sample>(h);
        low[i] = static_cast<Sample>(a + h);
        high[i] = static_cast<Sample>(h - a);
    }
    return {low, high};
}

// Controls are listed in pin order starting at pin 1, since pin 0 carries the audio. The reference
// gets the signals in that order and returns one vector per output pin.
struct Case {
    std::string name;
    std::function<Nodlet*()> make;
    std::vector<std::pair<int, double>> parameters;
    std::vector<int> connected;   // control pins the reads depend on being cabled
    // Per control pin: its constant value and its moving signal.
    std::vector<std::pair<double, std::vector<Sample>>> controls;
    std::function<Signals(const Signals&, const DSPInfo&)> reference;
};

std::vector<Case> cases()
{
    // The lambdas capture kind and type by value, because they are called after these loops have
    // ended.
    std::vector<Case> all;
    for (int kind = 0; kind < 6; ++kind)
        all.push_back({"Basic Filter kind " + std::to_string(kind),
                       [] { return new BasicFilter(); },
                       {{BasicFilter::Type, kind}},
                       {},
                       {{1200.0, moving(300, 30000)}},
                       [kind](const Signals& in, const DSPInfo&) { return basicFilter(kind, in); }});
    for (int type : {Filter::LowPass, Filter::PeakingBand, Filter::HighShelf})
        all.push_back({"Biquad type " + std::to_string(type),
                       [] { return new Filter(); },
                       {{Filter::FilterType, type}},
                       {Filter::Bandwidth, Filter::GainDB},
                       {{900.0, moving(200, 8000)}, {1.0, wobbling(0.3, 2)}, {6.0, wobbling(-12, 20)}},
                       [type](const Signals& in, const DSPInfo&) { return biquad(type, in); }});
    all.push_back({"Moog VCF inputs", [] { return new MoogVCF(true); }, {}, {},
                   {{2500.0, moving(400, 20000)}, {0.6, wobbling(0.2, 0.9)}}, moogBasic});
    all.push_back({"Ladder Filter", [] { return new LadderFilter(); }, {}, {},
                   {{2500.0, moving(400, 20000)}, {0.6, wobbling(0.2, 0.9)}}, ladder});
    all.push_back({"Crossover first order",
                   [] { return new CrossoverFilter(); },
                   {{CrossoverFilter::CrossoverType, 0}},
                   {},
                   {{700.0, moving(100, 25000)}},
                   [](const Signals& in, const DSPInfo&) { return crossover(in); }});
    return all;
}

TEST(FilterControlCaching, SameSamplesAsComputingEverySample)
{
    const std::vector<Sample> x = noise();
    for (const Case& c : cases()) {
        for (bool move : {false, true}) {
            SCOPED_TRACE(c.name + (move ? ", moving controls" : ", constant controls"));
            ModuleBench bench(static_cast<int32_t>(kCachingRate), kBlock);
            // Every run makes a new module, so no state or cached coefficient comes over from the
            // run before.
            Nodlet& module = bench.load(c.make());
            for (const auto& [id, value] : c.parameters)
                bench.setParameter(id, value);
            for (int pin : c.connected)
                module.channelConnectionOperation(Nodlet::Inputs, pin, Nodlet::Connect);
            // Constants are narrowed to Sample like the moving signals, so module and reference
            // start from the same rounded control values.
            Signals in{x};
            for (const auto& [value, signal] : c.controls)
                in.push_back(move ? signal : std::vector<Sample>(kLength, static_cast<Sample>(value)));
            for (size_t pin = 0; pin < in.size(); ++pin)
                bench.setInput(pin, in[pin]);
            bench.runBlocks(kLength / kBlock);
            const Signals want = c.reference(in, bench.dsp());
            for (size_t out = 0; out < want.size(); ++out) {
                const auto& got = bench.output(out);
                ASSERT_EQ(got.size(), kLength);
                // NaN never equals itself, so a NaN in the output fails here even if the reference
                // gives one too.
                for (size_t i = 0; i < kLength; ++i)
                    ASSERT_EQ(got[i], want[out][i]) << "output " << out << " sample " << i;
            }
            EXPECT_EQ(bench.processingAllocations(), 0u);
        }
    }
}

} // namespace
} // namespace tarvik
