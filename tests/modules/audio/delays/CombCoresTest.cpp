/*
 * Feeds impulses and silence through two comb filters and reads delay, feedback and damping off
 * the place and height of the echoes. DampedComb takes its delay in milliseconds and exposes its
 * length and ring index, which the tests inspect directly. InterpolatingComb takes a delay in
 * samples, fractions included, and a cutoff in Hz, both as one value per sample. Both need their
 * sample rate set before they process, as times and cutoffs depend on it.
 */
#include "modules/audio/delays/DampedComb.h"
#include "modules/audio/delays/InterpolatingComb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

// Position of the first non-zero output of a single impulse.
int firstNonZero(const std::vector<Sample>& y)
{
    // Compares with exact zero, so even a tiny leftover counts as output; -1 means silence.
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0)
            return static_cast<int>(i);
    return -1;
}

// Needs n of at least 1, since the first element is written unconditionally.
std::vector<Sample> impulse(size_t n)
{
    std::vector<Sample> x(n, 0);
    x[0] = 1;
    return x;
}

std::vector<Sample> runComb(DampedComb& comb, const std::vector<Sample>& x, Sample delayMs)
{
    const std::vector<Sample> t(x.size(), delayMs);
    std::vector<Sample> y(x.size());
    comb.process(x.data(), t.data(), y.data(), static_cast<uint32_t>(x.size()));
    return y;
}

TEST(DampedComb, DelayLengthFollowsTheTimeWithinItsLimits)
{
    // The time becomes samples first; the limits apply to the sample count,
    // so at 11,025 Hz (ring of 11028) long times reach the ring length - 1.
    struct Case {
        uint32_t rate;
        double ms;
        int32_t length;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A time that comes to less than one sample, such as 0.01 ms = 0.441 samples, gives length 2,
    // yet 0.0227 ms = 1.001 samples keeps its length of 1. At 44,100 Hz a full second is 44100
    // samples and is cut to 44099. At 11,025 Hz 1000.2 ms is 11027.2 samples and just fits.
    const Case cases[] = {
        {44100, 0.0, 2}, {44100, 0.01, 2}, {44100, -50.0, 2}, {44100, 0.0227, 1},
        {44100, 10.0, 441}, {44100, 1000.0, 44099}, {44100, 1e12, 44099}, {44100, nan, 2},
        {44100, -inf, 2}, {11025, 1000.0, 11025}, {11025, 1000.2, 11027},
        {11025, 5000.0, 11027}, {11025, inf, 11027},
    };
    for (const auto& c : cases) {
        DampedComb comb;
        comb.setSampleRate(c.rate, c.rate);
        Sample y = comb.step(0, static_cast<Sample>(c.ms));
        (void)y;
        EXPECT_EQ(comb.delayLength(), c.length) << c.rate << " Hz, " << c.ms << " ms";
    }
}

TEST(DampedComb, ImpulseComesOutDelayedAndScaledByDamping)
{
    DampedComb comb;
    comb.setSampleRate(44100, 44100.0);
    comb.setFeedback(0.0);
    // Damping scales what leaves the delay: 10 ms is 441 samples, and the echo there has height
    // 0.25. With damping 0 nothing comes out, whatever the feedback.
    comb.setDamping(0.25);
    const auto y = runComb(comb, impulse(600), 10.0);
    EXPECT_EQ(firstNonZero(y), 441);
    EXPECT_EQ(y[441], Sample(0.25));

    DampedComb silent;
    silent.setSampleRate(44100, 44100.0);
    silent.setFeedback(0.9);
    silent.setDamping(0.0);
    EXPECT_EQ(firstNonZero(runComb(silent, impulse(2000), 10.0)), -1);
}

TEST(DampedComb, RingLengthAndNotANumberTime)
{
    DampedComb comb;
    comb.setSampleRate(11025, 11025.0);
    EXPECT_EQ(comb.ringLength(), 11028u);
    comb.step(0, 5.0);
    const int32_t length = comb.delayLength();
    // NaN on a running comb leaves the length as it was, here 55 samples from 5 ms. The fresh comb
    // in the table above reports 2 for it.
    comb.step(0, std::numeric_limits<Sample>::quiet_NaN());
    EXPECT_EQ(comb.delayLength(), length);
}

TEST(DampedComb, BlockReadsTheTimeEveryEightSamples)
{
    DampedComb comb;
    comb.setSampleRate(44100, 44100.0);
    std::vector<Sample> x(9, 0), t(9, 10), y(9);
    // Only the first time value differs. A call of 8 samples reads t[0] and stays at length 2; a
    // call of 9 also reads t[8], whose 10 ms give 441.
    t[0] = 0;
    comb.process(x.data(), t.data(), y.data(), 8);
    EXPECT_EQ(comb.delayLength(), 2);
    comb.process(x.data(), t.data(), y.data(), 9);
    EXPECT_EQ(comb.delayLength(), 441);
}

TEST(DampedComb, ShorterDelayRestartsTheIndex)
{
    DampedComb comb;
    comb.setSampleRate(44100, 44100.0);
    // The index moves on by one per step, and 300 still lies inside the 441 samples of 10 ms.
    // Shortening to 44 leaves it out of range, so it restarts at 0 and the step itself takes it to
    // 1.
    for (int i = 0; i < 300; ++i)
        comb.step(0, 10.0);
    EXPECT_EQ(comb.ringIndex(), 300);
    comb.step(0, 1.0);  // 44 samples
    EXPECT_EQ(comb.ringIndex(), 1);
}

std::vector<Sample> runComb2(InterpolatingComb& comb, const std::vector<Sample>& x, double delay,
                             double cutoff)
{
    std::vector<Sample> y(x.size());
    const std::vector<Sample> d(x.size(), static_cast<Sample>(delay));
    const std::vector<Sample> f(x.size(), static_cast<Sample>(cutoff));
    comb.process(x.data(), d.data(), f.data(), y.data(), static_cast<uint32_t>(x.size()));
    return y;
}

TEST(InterpolatingComb, WholeDelaysWithFeedbackAndNoDamping)
{
    InterpolatingComb comb;
    comb.setSampleRate(44100.0);
    comb.setFeedback(0.5);
    // A cutoff of 0 leaves the loop undamped, so the echoes come every 4 samples, each half the
    // one before.
    const auto y = runComb2(comb, impulse(20), 4, 0);
    const std::vector<Sample> expected = {0, 0, 0, 0, 1, 0, 0, 0, 0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125, 0, 0, 0};
    EXPECT_EQ(y, expected);
}

TEST(InterpolatingComb, FractionalAndShortDelays)
{
    InterpolatingComb comb;
    comb.setSampleRate(44100.0);
    // Halfway between two samples the four-point weights are -1/16, 9/16, 9/16 and -1/16, so the
    // impulse spreads around 10.5 and shows a small negative value at 9.
    auto y = runComb2(comb, impulse(16), 10.5, 22050);
    EXPECT_NEAR(y[10], 0.5625, 1e-6);
    EXPECT_NEAR(y[11], 0.5625, 1e-6);
    EXPECT_NEAR(y[9], -0.0625, 1e-6);

    // Delays below one sample, negative ones included, are raised to 1.
    for (double d : {0.0, 0.3, -7.0}) {
        InterpolatingComb shortComb;
        shortComb.setSampleRate(44100.0);
        EXPECT_EQ(firstNonZero(runComb2(shortComb, impulse(8), d, 0)), 1) << d;
    }
}

TEST(InterpolatingComb, DelayIsLimitedAndTheRingNeverGrows)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Longer delays, infinity too, are held at 65535 samples; the input of 70000 is long enough to
    // show the echo there.
    for (double d : {131071.0, 1e12, inf}) {
        InterpolatingComb comb;
        comb.setSampleRate(44100.0);
        EXPECT_EQ(firstNonZero(runComb2(comb, impulse(70000), d, 0)), 65535) << d;
    }
    InterpolatingComb comb;
    comb.setSampleRate(44100.0);
    comb.setFeedback(1.0);
    // A NaN delay keeps the last one.
    std::vector<Sample> x = impulse(40), d(40, 8), f(40, 0), y(40);
    // The delay turns to NaN from sample 3 on, before the first echo. With feedback 1 the echoes
    // at 8 and 16 both have full height, which shows the delay of 8 still applies.
    for (size_t i = 3; i < d.size(); ++i)
        d[i] = static_cast<Sample>(nan);
    comb.process(x.data(), d.data(), f.data(), y.data(), 40);
    EXPECT_EQ(y[8], 1);
    EXPECT_EQ(y[16], 1);
}

TEST(InterpolatingComb, CutoffLimitsAndDamping)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    InterpolatingComb plain;
    plain.setSampleRate(44100.0);
    const auto reference = runComb2(plain, impulse(16), 3, 22050);
    // Cutoffs of zero or less, NaN and those above half the rate must match a cutoff of 22050
    // exactly.
    for (double f : {0.0, -100.0, nan, 1e9}) {
        InterpolatingComb comb;
        comb.setSampleRate(44100.0);
        EXPECT_EQ(runComb2(comb, impulse(16), 3, f), reference) << f;
    }
    // A quarter of the rate: g = 0.25, the impulse enters the loop at 0.75.
    InterpolatingComb damped;
    damped.setSampleRate(44100.0);
    // The sample after the echo is 0.25 * 0.75 = 0.1875, the tail of the damping filter.
    const auto y = runComb2(damped, impulse(8), 3, 11025);
    EXPECT_NEAR(y[3], 0.75, 1e-6);
    EXPECT_NEAR(y[4], 0.1875, 1e-6);
}

TEST(InterpolatingComb, ClearRestartsFromSilence)
{
    InterpolatingComb comb;
    comb.setSampleRate(44100.0);
    comb.setFeedback(0.9);
    // Five samples at a delay of 10 leave the impulse waiting in the ring, not yet heard. Without
    // the clear it would come out in the silent run that follows.
    runComb2(comb, impulse(5), 10, 0);
    comb.clear();
    comb.resetDamping();
    const auto y = runComb2(comb, std::vector<Sample>(100, 0), 10, 0);
    EXPECT_EQ(firstNonZero(y), -1);
}

} // namespace
} // namespace tarvik
