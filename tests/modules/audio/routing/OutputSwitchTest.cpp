/*
 * Tests the routing core on its own, with plain buffers in place of a module. The rig owns the
 * switch, the fade table, the inputs and the outputs, and each run() processes one block from the
 * same input. Outputs aren't cleared between runs, so a silent output after a switch shows that
 * process() wrote the zeros itself.
 */
#include "modules/audio/routing/OutputSwitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace {

// A switch with its buffers: one or two input channels of ramps 1, 2, 3 ...
struct SwitchRig {
    SwitchRig(int32_t outputs, uint32_t channels, uint32_t blockSize, uint32_t fadeLength)
        : sw(outputs), channels(channels), n(blockSize), fade(fadeLength),
          inputs(channels, std::vector<Sample>(blockSize)), outputs(outputs * channels, std::vector<Sample>(blockSize, 0))
    {
        // The table rises along a quarter sine from 0 and stops just short of 1: the last of 264
        // entries is about 0.99998.
        for (uint32_t i = 0; i < fadeLength; ++i)
            fade[i] = std::sin(0.5 * M_PI * i / fadeLength);
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t t = 0; t < n; ++t)
                inputs[c][t] = Sample((c + 1) * 1000 + t + 1);
    }
    void run()
    {
        std::vector<const Sample*> in;
        std::vector<Sample*> out;
        for (auto& v : inputs)
            in.push_back(v.data());
        for (auto& v : outputs)
            out.push_back(v.data());
        sw.process(in.data(), out.data(), channels, n, fade.data(), static_cast<uint32_t>(fade.size()));
    }
    bool silent(size_t pin) const
    {
        for (Sample s : outputs[pin])
            if (s != 0)
                return false;
        return true;
    }

    OutputSwitch sw;
    uint32_t channels;
    uint32_t n;
    std::vector<double> fade;
    std::vector<std::vector<Sample>> inputs;
    std::vector<std::vector<Sample>> outputs;
};

TEST(OutputSwitch, WithoutFadesTheSwitchIsExactAtTheBlockStart)
{
    SwitchRig rig(4, 1, 8, 264);
    rig.sw.switchTo(0);
    rig.run();
    EXPECT_EQ(rig.outputs[0], rig.inputs[0]);
    rig.sw.switchTo(2);
    rig.run();
    // Output 0 still held the first block before this run, so it must have been overwritten with
    // zeros.
    EXPECT_TRUE(rig.silent(0));
    EXPECT_EQ(rig.outputs[2], rig.inputs[0]);
    EXPECT_EQ(rig.sw.active(), 2);
    EXPECT_EQ(rig.sw.previous(), 0);
}

TEST(OutputSwitch, FadesCrossOverTheTableAndThenHoldSteady)
{
    // 264 samples of fade in blocks of 256: the new output fades in over one
    // block and 7 samples of the next.
    SwitchRig rig(3, 1, 256, 264);
    rig.sw.setUseFades(true);
    // No block has run yet, but output 0 is the starting output and still fades out as the old
    // one.
    rig.sw.switchTo(1);
    rig.run();
    for (uint32_t t = 0; t < 256; ++t) {
        ASSERT_NEAR(rig.outputs[1][t], rig.fade[t] * rig.inputs[0][t], 1e-3) << t;
        ASSERT_NEAR(rig.outputs[0][t], (1 - rig.fade[t]) * rig.inputs[0][t], 1e-3) << t;
    }
    EXPECT_TRUE(rig.silent(2));
    rig.run();
    for (uint32_t t = 0; t < 7; ++t) {
        ASSERT_NEAR(rig.outputs[1][t], rig.fade[256 + t] * rig.inputs[0][t], 1e-3) << t;
        ASSERT_NEAR(rig.outputs[0][t], (1 - rig.fade[256 + t]) * rig.inputs[0][t], 1e-3) << t;
    }
    // 256 + 7 = 263 samples complete the fade. From here the input is copied without a gain, so
    // the comparison can be exact.
    for (uint32_t t = 7; t < 256; ++t) {
        ASSERT_EQ(rig.outputs[1][t], rig.inputs[0][t]);
        ASSERT_EQ(rig.outputs[0][t], 0);
    }
    rig.run();
    EXPECT_EQ(rig.outputs[1], rig.inputs[0]);
    EXPECT_TRUE(rig.silent(0));
}

TEST(OutputSwitch, PairsKeepLeftAndRightApart)
{
    SwitchRig rig(16, 2, 16, 264);
    rig.sw.switchTo(3);
    rig.run();
    // Output index 3 of a pair layout starts at pin 3 * 2 = 6, with left first and right next to
    // it.
    EXPECT_EQ(rig.outputs[6], rig.inputs[0]);
    EXPECT_EQ(rig.outputs[7], rig.inputs[1]);
    for (size_t pin = 0; pin < rig.outputs.size(); ++pin) {
        if (pin != 6 && pin != 7) {
            EXPECT_TRUE(rig.silent(pin)) << pin;
        }
    }
}

TEST(OutputSwitch, IndexesOutsideTheOutputsAreLimited)
{
    OutputSwitch sw(8);
    // Too large an index selects the last output and a negative one the first. The number of
    // outputs is limited as well: 500 becomes 128.
    sw.switchTo(99);
    EXPECT_EQ(sw.active(), 7);
    sw.switchTo(-3);
    EXPECT_EQ(sw.active(), 0);
    EXPECT_EQ(OutputSwitch(500).outputs(), 128);
}

} // namespace
} // namespace tarvik
