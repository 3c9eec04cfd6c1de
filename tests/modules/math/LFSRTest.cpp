#include "modules/math/logic/LFSR.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace tarvik {
namespace lfsr_test {

using test::ModuleBench;

// Output j at sample k, as 0 or 1.
int bitAt(const ModuleBench& bench, size_t j, size_t k)
{
    return bench.output(j).at(k) > 0.5 ? 1 : 0;
}

// Right shift, length 4, taps 0 and 1, clocked on every sample, against a
// register of four separate bits: the outputs show each clock's shifted
// state, and the states run through all 15 non-zero values before they
// repeat.
TEST(LFSRModule, RightShiftLengthFourTapsZeroAndOneHasPeriodFifteen)
{
    ModuleBench bench(48000, 64);
    LFSR& lfsr = bench.load(new LFSR);
    bench.setParameter(LFSR::Length, 4);
    bench.setParameter(0, 1);
    bench.setParameter(1, 1);
    bench.setInputConstant(LFSR::Period, 1);
    bench.runBlocks(1);

    std::array<int, 4> reg = {0, 0, 0, 1};  // bit 3 alone: the reset value
    std::vector<std::array<int, 4>> states;
    for (size_t k = 1; k < 64; ++k) {
        const int feedback = reg[0] ^ reg[1];
        reg = {reg[1], reg[2], reg[3], 0};
        for (size_t j = 0; j < 4; ++j)
            ASSERT_EQ(bitAt(bench, j, k), reg[j]) << "bit " << j << " sample " << k;
        for (size_t j = 4; j < 32; ++j)
            ASSERT_EQ(bitAt(bench, j, k), 0);
        reg[3] = feedback;
        states.push_back(reg);
    }
    std::set<std::array<int, 4>> distinct(states.begin(), states.begin() + 15);
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_EQ(distinct.count({0, 0, 0, 0}), 0u);
    for (size_t i = 15; i < states.size(); ++i)
        ASSERT_EQ(states[i], states[i - 15]);
    EXPECT_NE(lfsr.state(), 0u);
}

// Defaults (length 32, right, no tap, period input 0 = 1): the reset bit
// walks from output 30 down to output 0 and out; output 31 never shows it.
TEST(LFSRModule, DefaultsWalkTheResetBitOut)
{
    ModuleBench bench(48000, 64);
    LFSR& lfsr = bench.load(new LFSR);
    EXPECT_EQ(lfsr.getFlags(), 252);
    EXPECT_EQ(lfsr.getConnectors(Nodlet::Inputs)[0].name, "Period [1, ...] in samples");
    EXPECT_EQ(lfsr.getConnectors(Nodlet::Outputs)[7].name, "Current LFSR bit  7");
    EXPECT_EQ(lfsr.getParameter(5)->getName(), "Tap Active  5");
    bench.runBlocks(1);
    for (size_t k = 0; k < 64; ++k)
        for (size_t j = 0; j < 32; ++j)
            ASSERT_EQ(bitAt(bench, j, k), (k >= 1 && k <= 31 && j == 31 - k) ? 1 : 0) << j << " " << k;
}

// The period input: truncated toward zero, 0 counts as 1, a negative one
// never clocks. The first clock shows on output 30 one sample after it.
TEST(LFSRModule, PeriodInputRules)
{
    const struct {
        Sample period;
        int firstShown;  // -1: never
    } cases[] = {{1, 1}, {2.9, 2}, {7, 7}, {-0.5, 1}, {0, 1}, {-3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        ModuleBench bench(48000, 64);
        bench.load(new LFSR);
        bench.setInputConstant(LFSR::Period, c.period);
        bench.runBlocks(1);
        int first = -1;
        for (size_t k = 0; k < 64 && first < 0; ++k)
            if (bitAt(bench, 30, k))
                first = int(k);
        EXPECT_EQ(first, c.firstShown);
    }
}

// Left shift, length 8, tap 3: the fed-back bit enters bit 0 after the
// outputs were taken, so output 0 stays 0 and the bit shows on output 1 a
// clock later.
TEST(LFSRModule, LeftShiftFeedsBitZeroAfterTheOutputs)
{
    ModuleBench bench(48000, 64);
    bench.load(new LFSR);
    bench.setParameter(LFSR::Direction, 1);
    bench.setParameter(LFSR::Length, 8);
    bench.setParameter(LFSR::LeftResetValue, 8388600);  // bits 3..22
    bench.setParameter(3, 1);
    bench.setInputConstant(LFSR::Period, 1);
    bench.runBlocks(1);
    // Clock 1: bit 3 fed back; the shifted register shows bits 4..7.
    EXPECT_EQ((std::vector<int>{bitAt(bench, 0, 1), bitAt(bench, 1, 1), bitAt(bench, 3, 1), bitAt(bench, 4, 1)}),
              (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(bitAt(bench, 1, 2), 1);
    for (size_t k = 0; k < 64; ++k)
        ASSERT_EQ(bitAt(bench, 0, k), 0) << k;
}

// A reset held high reloads on every sample and, with period 1, clocks
// right after: right shift length 4 shows bit 2 alone throughout.
TEST(LFSRModule, AHeldResetReloadsOnEverySample)
{
    ModuleBench bench(48000, 64);
    bench.load(new LFSR);
    bench.setParameter(LFSR::Length, 4);
    bench.setParameter(0, 1);
    bench.setInputConstant(LFSR::Period, 1);
    bench.setInputConstant(LFSR::Reset, 1);
    bench.runBlocks(1);
    for (size_t k = 1; k < 64; ++k)
        for (size_t j = 0; j < 4; ++j)
            ASSERT_EQ(bitAt(bench, j, k), j == 2 ? 1 : 0) << j << " " << k;
}

// Any handled change restarts from the reset value and clears the outputs;
// after right to left the reset value is still the right shift's until
// "LeftResetVal" changes.
TEST(LFSRModule, ChangesRestartFromTheResetValue)
{
    ModuleBench bench(48000, 64);
    LFSR& lfsr = bench.load(new LFSR);
    bench.setParameter(LFSR::Length, 8);
    bench.setInputConstant(LFSR::Period, 1);
    bench.runBlocks(1);
    EXPECT_EQ(lfsr.state(), 0u);

    bench.setInputConstant(LFSR::Period, -1);
    bench.setParameter(5, 1);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(lfsr.state(), 1u << 7);
    for (size_t j = 0; j < 32; ++j)
        ASSERT_EQ(bench.output(j).back(), Sample(0));

    bench.setParameter(LFSR::Direction, 1);
    bench.runBlocks(1);
    EXPECT_EQ(lfsr.state(), 1u << 7);
    bench.setParameter(LFSR::LeftResetValue, 1000.4);
    bench.runBlocks(1);
    EXPECT_EQ(lfsr.state(), 1000u);
    bench.setParameter(LFSR::Length, 3);
    bench.runBlocks(1);
    EXPECT_EQ(lfsr.state(), 1000u);
}

// Blocks and steps give the same outputs on changing periods and resets.
TEST(LFSRModule, BlocksAndStepsAgree)
{
    std::vector<Sample> periods, resets;
    for (int i = 0; i < 512; ++i) {
        periods.push_back(Sample(1 + (i / 37) % 3));
        resets.push_back(i % 101 == 50 ? Sample(1) : Sample(0));
    }
    ModuleBench blocks(48000, 64), steps(48000, 64);
    for (ModuleBench* b : {&blocks, &steps}) {
        b->load(new LFSR);
        b->setParameter(LFSR::Length, 12);
        b->setParameter(2, 1);
        b->setParameter(11, 1);
        b->setInput(LFSR::Period, periods);
        b->setInput(LFSR::Reset, resets);
    }
    ModuleBench::runBoth(blocks, steps, 8);
}

} // namespace lfsr_test
} // namespace tarvik
