/*
 * Runs the spectral cross fader and the constant-value modules on a FrameBench and inspects their
 * frames directly. The fader's inputs are wired by hand to plain vectors; the constant modules
 * need only their value parameter. Each bench.run() processes with the parameters set before it,
 * so a case sets its value first and reads the output frames afterwards. Frames persist between
 * runs, which lets a test plant a number in a bin and see whether the module wrote over it.
 */
#include "modules/spectral/SpectralCrossFader.h"
#include "modules/spectral/SpectralVariable.h"
#include "modules/spectral/SpectralRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace spectral_blend_test {

using test::FrameBench;
using test::SpectralRig;

TEST(SpectralCrossFader, BlendsMagnitudesByPowerAndFrequenciesLinearly)
{
    FrameBench<SpectralCrossFader> bench(512, 512, 2);
    const uint32_t m = bench.bins();
    // The input ports keep raw pointers into these vectors, so they must stay alive and unresized
    // for as long as the bench runs. Both frames of a block share the same data.
    std::vector<float> fa(m, 100.0f), fb(m, 300.0f), ma(m, 0.7f), mb(m, 0.3f);
    auto& module = bench.module;
    for (size_t i = 0; i < bench.dsp->framesPerBlock; ++i) {
        module.frequencyPorts().in(SpectralCrossFader::FrequencyA)[i] = fa.data();
        module.frequencyPorts().in(SpectralCrossFader::FrequencyB)[i] = fb.data();
        module.magnitudePorts().in(SpectralCrossFader::MagnitudeA)[i] = ma.data();
        module.magnitudePorts().in(SpectralCrossFader::MagnitudeB)[i] = mb.data();
    }
    // Frequencies mix linearly: at 0.25, 100 + 0.25 x 200 = 150. Magnitudes use the gains
    // cos(fader x pi / 2) and sin(fader x pi / 2): at 0.25 that is 0.7 x 0.924 + 0.3 x 0.383,
    // about 0.762, and at 0.5 both gains are 0.707.
    struct Case {
        double fader;
        float frequency, magnitude;
    } const cases[] = {
        {0.0, 100.0f, 0.7f},
        {0.25, 150.0f, static_cast<float>(0.7 * std::cos(std::numbers::pi / 8) + 0.3 * std::sin(std::numbers::pi / 8))},
        {0.5, 200.0f, static_cast<float>((0.7 + 0.3) * std::sqrt(0.5))},
        {1.0, 300.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fader);
        SpectralRig::set(module, SpectralCrossFader::ParamFader, c.fader);
        bench.run();
        for (size_t i = 0; i < bench.dsp->framesPerBlock; ++i) {
            EXPECT_FLOAT_EQ(module.frequencyPorts().out(0)[i][m - 1], c.frequency);
            EXPECT_NEAR(module.magnitudePorts().out(0)[i][0], c.magnitude, 1e-6);
        }
    }
    EXPECT_EQ(bench.allocations, 0u);
}

// The frames are refilled only when bin 0 of frame 0 differs from the value,
// so a value a float holds exactly is written once, 0.1 every block.
TEST(SpectralVariable, FillsEveryBinAndRefillsOnlyWhenBinZeroDiffers)
{
    // An overlap of 4 makes the hop 128 samples, so a block of 512 holds four frames.
    FrameBench<FrequencyVariable> bench(512, 512, 4);
    auto& frames = bench.module.frequencyPorts().out(0);
    ASSERT_EQ(frames.size(), 4u);
    bench.run();
    for (float* frame : frames)
        for (uint32_t k = 0; k < bench.bins(); ++k)
            ASSERT_EQ(frame[k], 0.0f);

    // 440 is the same as a float and as a double. 0.1 is not: the stored float never equals the
    // double value, so the comparison asks for a refill in each block.
    struct Case {
        double value;
        bool refilled;
    } const cases[] = {{440.0, false}, {0.1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SpectralRig::set(bench.module, SpectralVariable::ParamValue, c.value);
        bench.run();
        for (float* frame : frames)
            for (uint32_t k = 0; k < bench.bins(); ++k)
                ASSERT_EQ(frame[k], static_cast<float>(c.value));
        // Plants a value away from bin 0 of frame 0, where the comparison does not look. It
        // survives at 440 and is overwritten at 0.1.
        frames[3][7] = -1.0f;
        bench.run();
        EXPECT_EQ(frames[3][7], c.refilled ? static_cast<float>(c.value) : -1.0f);
    }
    SpectralRig::set(bench.module, SpectralVariable::ParamValue, std::nan(""));
    // 5.0 differs from the earlier 0.1 too, so its survival shows that a NaN value stops the fill
    // altogether and does not fall back to the previous value.
    frames[0][0] = 5.0f;
    bench.run();
    EXPECT_EQ(frames[0][0], 5.0f);
    EXPECT_EQ(bench.allocations, 0u);
}

TEST(SpectralVariable, MagnitudeFormFillsItsMagnitudeOutput)
{
    FrameBench<MagnitudeVariable> bench;
    SpectralRig::set(bench.module, SpectralVariable::ParamValue, 0.5);
    bench.run();
    EXPECT_EQ(bench.module.magnitudePorts().out(0)[0][bench.bins() - 1], 0.5f);
    // The magnitude form has no frequency output at all, so code that handles both forms must not
    // index one.
    EXPECT_EQ(bench.module.frequencyPorts().outputs().size(), 0u);
}

} // namespace spectral_blend_test
} // namespace tarvik
