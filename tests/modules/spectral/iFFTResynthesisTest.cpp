#include "modules/spectral/SpectralRig.h"

#include "model/context/DSPInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tarvik {
namespace ifft_resynthesis_test {

using test::SpectralRig;
// Frames travel in single precision; a single-precision build also
// transforms in it.
constexpr double kRoundTripTolerance = sizeof(Sample) == 8 ? 2e-3 : 2e-2;

// FFT -> iFFT returns the input delayed, each sample scaled by (4 / O) times
// the sum of analysis x synthesis window over the frames that cover it
// (frame j covers samples (j + 1)H - N ... (j + 1)H - 1). The delay is
// N - H when a block holds whole hops; with B < H a frame completed inside
// one block is synthesised at the next hop boundary, H samples later.
TEST(iFFTResynthesis, RoundTripIsTheDelayedWindowScaledInput)
{
    const int n = 512;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Sample> x(16 * n);
    for (Sample& v : x)
        v = d(random);
    for (int block : {512, 128})
    for (int overlap : {1, 2, 4, 8}) {
        for (int w = 0; w < DSPInfo::kWindowCount; ++w) {
            SCOPED_TRACE(testing::Message() << "B " << block << " O " << overlap << " window " << w);
            SpectralRig rig(44100, block, n, overlap);
            rig.setWindow(w);
            rig.run(x, x.size() / block);
            const int hop = n / overlap;
            const int delay = block >= hop ? n - hop : n;
            const float* win = rig.dsp->windowsFloat[w];
            double worst = 0.0;
            for (size_t t = static_cast<size_t>(delay); t < rig.output.size(); ++t) {
                const long s = static_cast<long>(t) - delay;
                const double expected = test::roundTripGain(win, s, n, overlap) * x[static_cast<size_t>(s)];
                worst = std::max(worst, std::abs(rig.output[t] - expected));
            }
            EXPECT_LT(worst, kRoundTripTolerance);
            EXPECT_EQ(rig.allocations, 0u);
        }
    }
}

// A bin whose frequency is exactly 0 Hz is muted whatever its magnitude; a
// bin with a frequency sounds.
TEST(iFFTResynthesis, BinsAtZeroHertzAreSilent)
{
    SpectralRig rig(44100, 256, 512, 2);
    rig.setWindow(DSPInfo::Rectangular);
    std::vector<float> magnitude(rig.bins(), 0.0f), frequency(rig.bins(), 0.0f);
    magnitude[5] = 1.0f;
    for (float hz : {0.0f, 5 * 44100.0f / 512}) {
        frequency[5] = hz;
        rig.output.clear();
        for (int b = 0; b < 8; ++b) {
            for (ClockListener* l : rig.context.preClock)
                if (l == rig.ifft)
                    l->clockTick(rig.stamp, 1);
            rig.ifft->magnitudePorts().in(0)[0] = magnitude.data();
            rig.ifft->frequencyPorts().in(0)[0] = frequency.data();
            rig.ifft->setCurrentStamp(rig.stamp);
            rig.ifft->process();
            const Sample* y = rig.ifft->getSampleOutputBuffer(0);
            rig.output.insert(rig.output.end(), y, y + 256);
            rig.stamp += 256;
        }
        double peak = 0.0;
        for (Sample v : rig.output)
            peak = std::max<double>(peak, std::abs(v));
        if (hz == 0.0f)
            EXPECT_EQ(peak, 0.0);
        else
            EXPECT_GT(peak, 1.0);
    }
}

} // namespace ifft_resynthesis_test
} // namespace tarvik
