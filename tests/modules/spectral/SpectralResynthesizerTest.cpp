#include "modules/spectral/SpectralResynthesizer.h"
#include "modules/spectral/SpectralRig.h"
#include "modules/spectral/SpectralWavetables.h"

#include "model/context/DSPInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tarvik {
namespace spectral_resynthesizer_test {

using test::FrameBench;
using test::SpectralRig;

// A resynthesiser whose every input frame points at one magnitude and one
// frequency frame the test fills. Every bin starts silent at 1 Hz: a bin at
// 0 Hz would repeat the bin before it.
struct Bank {
    explicit Bank(int32_t overlap = 1) : bench(256, 512, overlap), magnitude(256, 0.0f), frequency(256, 1.0f)
    {
        SpectralRig::set(bench.module, SpectralResynthesizer::ParamWindow, DSPInfo::Rectangular);
        for (size_t i = 0; i < bench.dsp->framesPerBlock; ++i) {
            bench.module.magnitudePorts().in(0)[i] = magnitude.data();
            bench.module.frequencyPorts().in(0)[i] = frequency.data();
        }
    }
    FrameBench<SpectralResynthesizer> bench;
    std::vector<float> magnitude, frequency;
};

// Magnitude 1 at sr / 4: increment 16384, a sine of amplitude 1 that runs on
// across frames. A bin at or below 0.00004 is silent and keeps its phase.
TEST(SpectralResynthesizer, PlaysAContinuousSineAndSkipsQuietBins)
{
    Bank bank;
    const uint32_t bin = 128;  // sr / 4 with N = 512
    bank.frequency[bin] = 44100.0f / 4;
    bank.magnitude[bin] = 0.00004f;
    bank.bench.run(4);
    for (Sample v : bank.bench.output)
        ASSERT_EQ(v, 0.0);
    bank.bench.output.clear();
    bank.magnitude[bin] = 1.0f;
    bank.bench.run(8);
    for (size_t t = 0; t < bank.bench.output.size(); ++t)
        ASSERT_NEAR(bank.bench.output[t], std::sin(std::numbers::pi / 2 * static_cast<double>(t + 1)), 1e-6) << t;
    EXPECT_EQ(bank.bench.allocations, 0u);
}

// Bins at 0 Hz repeat the bin before them: bins 3 to 5 play bin 2 again.
TEST(SpectralResynthesizer, ZeroFrequencyBinsRepeatTheBinBefore)
{
    Bank single, run;
    for (Bank* b : {&single, &run}) {
        b->frequency[2] = 440.0f;
        b->magnitude[2] = 0.1f;
    }
    for (uint32_t k = 3; k <= 5; ++k) {
        run.frequency[k] = 0.0f;
        run.magnitude[k] = 0.5f;  // replaced by bin 2's magnitude
    }
    single.bench.run(6);
    run.bench.run(6);
    double peak = 0.0;
    for (size_t t = 0; t < single.bench.output.size(); ++t) {
        ASSERT_NEAR(run.bench.output[t], 4.0 * single.bench.output[t], 1e-12) << t;
        peak = std::max<double>(peak, std::abs(single.bench.output[t]));
    }
    EXPECT_GT(peak, 0.05);
}

TEST(SpectralResynthesizer, WavetablesHoldTheirShapes)
{
    using namespace spectral_wavetables;
    struct Case {
        int32_t type;
        uint32_t index;
        float value;
    } const cases[] = {
        {0, 16384, 1.0f},  {1, 16384, 1.0f},  {1, 32768, 0.0f},   {1, 49152, -1.0f}, {1, 8192, 0.5f},
        {2, 0, 1.0f},      {2, 32768, 0.0f},  {3, 32767, 1.0f},   {3, 32768, -1.0f}, {5, 0, 0.0f},
        {5, 32768, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(table(c.type)[c.index], c.value, 1e-6) << c.type << " " << c.index;
    for (uint32_t i = 0; i < kLength; ++i)
        ASSERT_LE(std::abs(table(4)[i]), 1.0f);
}

} // namespace spectral_resynthesizer_test
} // namespace tarvik
