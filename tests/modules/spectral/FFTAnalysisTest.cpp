/*
 * Checks the FFT module's magnitude and frequency frames through SpectralRig, which feeds it audio
 * block by block. The tests cover when frames complete, what they contain, and how a reset or a
 * missed block makes the analysis wait. Timing depends on the block size B, the FFT size N and the
 * overlap O: a frame is due every N / O samples, while analysis starts only at a stamp divisible
 * by N. Frame slots keep their last contents until a new frame is written, so tests compare copies
 * taken before and after a block.
 */
#include "modules/spectral/SpectralRig.h"

#include "model/context/DSPInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace tarvik {
namespace fft_analysis_test {

using test::SpectralRig;
constexpr double kPi = std::numbers::pi;

// The fixed seed gives the same samples on each run, and noise makes successive frames differ,
// which the change checks rely on.
std::vector<Sample> noise(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Sample> x(length);
    for (Sample& v : x)
        v = d(random);
    return x;
}

// Returns a copy, since the slot itself is overwritten by later blocks.
std::vector<float> snapshot(const float* frame, uint32_t bins)
{
    return std::vector<float>(frame, frame + bins);
}

// Which blocks complete frames, and how many: a slot whose contents change
// was written in that block.
TEST(FFTAnalysis, CompletesFramesOnTheHopGrid)
{
    // The hop is N / O samples. 512 / 2 = 256 puts two frames into a block of 512 and one into a
    // block of 256. 1024 / 2 = 512 needs eight blocks of 64, so the single slot changes on every
    // eighth block.
    struct Case {
        int block, fftSize, overlap;
        uint32_t framesPerBlock;
        int period;        // a frame completes every period-th block
    } const cases[] = {
        {512, 512, 2, 2, 1},
        {256, 512, 2, 1, 1},
        {64, 1024, 2, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "B " << c.block << " N " << c.fftSize << " O " << c.overlap);
        SpectralRig rig(44100, c.block, c.fftSize, c.overlap, false);
        ASSERT_EQ(rig.frames(), c.framesPerBlock);
        const std::vector<Sample> x = noise(64 * 1024, 3);
        std::vector<std::vector<float>> last(rig.frames(), std::vector<float>(rig.bins(), 0.0f));
        for (int b = 0; b < 32; ++b) {
            rig.runBlock(x);
            // The first frame is due after one hop, not after N samples: with B = 64 and N = 1024
            // it comes at b = 7, when 512 samples have arrived.
            const bool due = (b + 1) % c.period == 0;
            for (uint32_t slot = 0; slot < rig.frames(); ++slot) {
                std::vector<float> now = snapshot(rig.magnitude(slot), rig.bins());
                // Compared in both directions: a slot must change when a frame is due and stay
                // untouched when none is.
                EXPECT_EQ(now != last[slot], due) << "block " << b << " slot " << slot;
                last[slot] = std::move(now);
            }
        }
        EXPECT_EQ(rig.allocations, 0u);
    }
}

TEST(FFTAnalysis, SineAtABinCentreShowsItsAmplitudeAndFrequency)
{
    SpectralRig rig(44100, 256, 512, 2, false);
    rig.setWindow(DSPInfo::Rectangular);
    const double binWidth = 44100.0 / 512;
    std::vector<Sample> x(8192);
    // Eight whole cycles fit into 512 samples, so with the rectangular window nothing leaks into
    // other bins. Bin 8 lies at 8 x 44100 / 512 = 689.0625 Hz.
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = 0.5 * std::sin(2.0 * kPi * 8 * n / 512);
    // Eight blocks of 256 give 2048 samples, so the frame examined is filled with the sine and no
    // longer contains the silence before it.
    rig.run(x, 8);
    EXPECT_NEAR(rig.magnitude(0)[8], 0.5, 1e-5);
    EXPECT_NEAR(rig.frequency(0)[8], 8 * binWidth, 1e-2);
    EXPECT_NEAR(rig.magnitude(0)[20], 0.0, 1e-5);
}

TEST(FFTAnalysis, SilenceReadsWholeTurnsOfTheBinCentres)
{
    SpectralRig rig(44100, 512, 512, 2, false);
    rig.setWindow(DSPInfo::Rectangular);
    rig.run({}, 3);
    const double binWidth = static_cast<float>(44100) / 512.0;
    for (uint32_t slot = 0; slot < rig.frames(); ++slot)
        for (uint32_t k = 0; k < rig.bins(); ++k) {
            ASSERT_EQ(rig.magnitude(slot)[k], 0.0f) << k;
            // A hop of half a frame moves bin k's centre by k / 2 turns, and silence shows no
            // phase change. Even bins therefore read their own centre, while odd ones are half a
            // turn off and go up to the next whole turn: k = 3 has 1.5 turns, becomes 2, and reads
            // as bin 4, about 344.53 Hz.
            const uint32_t expected = k % 2 == 0 ? k : k + 1;
            ASSERT_FLOAT_EQ(rig.frequency(slot)[k], static_cast<float>(expected * binWidth)) << k;
        }
}

// The magnitudes against a direct transform of the windowed input, for every
// window and FFT size. With O = 1 frame j covers samples jN .. jN + N - 1.
TEST(FFTAnalysis, MagnitudesMatchADirectTransform)
{
    for (int n = 64; n <= 4096; n *= 2) {
        const std::vector<Sample> x = noise(static_cast<size_t>(n), static_cast<unsigned>(n));
        for (int w = 0; w < DSPInfo::kWindowCount; ++w) {
            SCOPED_TRACE(testing::Message() << "N " << n << " window " << w);
            SpectralRig rig(44100, 64, n, 1, false);
            rig.setWindow(w);
            // n / 64 blocks of 64 samples deliver exactly one frame, so slot 0 holds the transform
            // of x and nothing else.
            rig.run(x, static_cast<size_t>(n / 64));
            const float* window = rig.dsp->windowsFloat[w];
            const uint32_t m = rig.bins();
            double worst = 0.0;
            for (uint32_t k = 0; k < m; ++k) {
                std::complex<double> sum = 0.0;
                for (int i = 0; i < n; ++i)
                    sum += static_cast<double>(window[i]) * x[static_cast<size_t>(i)] *
                           std::polar(1.0, -2.0 * kPi * k * i / n);
                // A sine of amplitude A centred on a bin sums to A * n / 2 under a rectangular
                // window, so 2 / n brings back A: 0.5 at n = 512 gives 128, then 0.5.
                double expected = 2.0 / n * std::abs(sum);
                if (k == 0) {
                    // Bin 0 pairs the DC and Nyquist values.
                    double nyquist = 0.0;
                    // At the Nyquist frequency the transform's factor is +1 and -1 in turn, so the
                    // sum is real, as it is for DC. The two real values combine as one magnitude.
                    for (int i = 0; i < n; ++i)
                        nyquist += static_cast<double>(window[i]) * x[static_cast<size_t>(i)] * (i % 2 ? -1.0 : 1.0);
                    expected = 2.0 / n * std::hypot(sum.real(), nyquist);
                }
                worst = std::max(worst, std::abs(rig.magnitude(0)[k] - expected));
            }
            EXPECT_LT(worst, 1e-5);
        }
    }
}

TEST(FFTAnalysis, ResetClearsAndReleasesTheButton)
{
    SpectralRig rig(44100, 256, 512, 2, false);
    rig.setWindow(DSPInfo::Rectangular);
    std::vector<Sample> x(4096, 0.25);
    // Five blocks use stamps 0 to 1024, so the reset meets stamp 1280, which 512 does not divide.
    // After four blocks it would meet 1024, a boundary. The constant 0.25 reads as 0.5 in bin 0,
    // because of the factor 2 / N.
    rig.run(x, 5);
    ASSERT_GT(rig.magnitude(0)[0], 0.1f);
    SpectralRig::set(*rig.fft, FrameClockedNodlet::ParamReset, 1);
    // Cleared at a stamp that is no FFT boundary: nothing is analysed until
    // the next one.
    const std::vector<float> before = snapshot(rig.magnitude(0), rig.bins());
    rig.runBlock(x);
    EXPECT_EQ(snapshot(rig.magnitude(0), rig.bins()), before);
    // Starts as true so that the check passes only if getValue writes the released state.
    bool pressed = true;
    ASSERT_TRUE(rig.fft->getParameter(FrameClockedNodlet::ParamReset)->getValue(pressed));
    EXPECT_FALSE(pressed);
}

// A block without processing clears a running analysis; it resumes at the
// next stamp divisible by N.
TEST(FFTAnalysis, AMissedBlockRestsTheAnalysisUntilTheNextBoundary)
{
    SpectralRig rig(44100, 256, 512, 2, false);
    const std::vector<Sample> x = noise(8192, 5);
    rig.run(x, 2);
    rig.skipBlock();  // stamp 512
    std::vector<float> held = snapshot(rig.magnitude(0), rig.bins());
    rig.runBlock(x);  // stamp 768: cleared, nothing analysed
    EXPECT_EQ(snapshot(rig.magnitude(0), rig.bins()), held);
    rig.runBlock(x);  // stamp 1024: armed again
    EXPECT_NE(snapshot(rig.magnitude(0), rig.bins()), held);
}

} // namespace fft_analysis_test
} // namespace tarvik
