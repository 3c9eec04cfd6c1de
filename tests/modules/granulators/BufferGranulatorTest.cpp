#include "modules/granulators/BufferGranulator.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tarvik {
namespace buffer_granulator_test {

using test::ModuleBench;

// Ring writing: 99 slots of one block each, the hundredth block only ever
// silence; "Freeze" stops the writing; stop clears the rings but keeps the
// slot. The first output sample after initialisation is ring sample 0.
TEST(BufferGranulator, RingSlotsFreezeAndStop)
{
    ModuleBench bench(44100, 4);
    auto& g = bench.load(new BufferGranulator());
    std::vector<Sample> left(4 * 120), right(4 * 120);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<Sample>(i / 4 + 1);  // the block number, from 1
        right[i] = -left[i];
    }
    bench.setInput(0, left);
    bench.setInput(1, right);
    bench.setParameter(BufferGranulator::ZeroPercent, 1);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 1);
    EXPECT_EQ(bench.output(1)[0], -1);
    bench.runBlocks(99);
    const std::vector<double>& ring = g.leftRing();
    ASSERT_EQ(ring.size(), 404u);
    EXPECT_EQ(g.blockSlot(), 1u);
    EXPECT_EQ(ring[0], 100);  // block 100 went back to slot 0
    EXPECT_EQ(ring[4], 2);
    EXPECT_EQ(ring[98 * 4 + 3], 99);
    for (size_t i = 99 * 4; i < ring.size(); ++i)
        EXPECT_EQ(ring[i], 0) << i;
    bench.setParameter(BufferGranulator::Freeze, 1);
    bench.runBlocks(3);
    EXPECT_EQ(g.blockSlot(), 1u);
    EXPECT_EQ(ring[4], 2);
    g.stop();
    EXPECT_EQ(ring[0], 0);
    EXPECT_EQ(ring[4], 0);
    bench.clearOutputs();
    bench.runBlocks(5);
    for (const Sample v : bench.output(0))
        EXPECT_EQ(v, 0);
    EXPECT_EQ(g.blockSlot(), 1u);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// N = "Fade" x block size truncated, 0 giving 1, at most 100 blocks; every
// window against 1 - (cos(i pi / N) + 1) x 0.5; new settings size the ring
// and table again.
TEST(BufferGranulator, FadeWindows)
{
    ModuleBench bench(44100, 4);
    auto& g = bench.load(new BufferGranulator());
    const struct {
        double fade;
        int32_t n;
    } cases[] = {{100, 400}, {0, 1}, {0.1, 1}, {0.5, 2}, {2.75, 11}, {37.3, 149}, {250, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade);
        bench.module().getParameter(BufferGranulator::Fade)->setValue(c.fade);
        g.parameterChanged(BufferGranulator::Fade, g.getParameter(BufferGranulator::Fade));
        bench.runBlocks(1);
        ASSERT_EQ(g.engine().windowLength(), c.n);
        for (int32_t i = 0; i < c.n; ++i)
            ASSERT_NEAR(g.engine().windowEntry(i), 1 - (std::cos(i * std::numbers::pi / c.n) + 1) * 0.5, 1e-15);
    }
    bench.setParameter(BufferGranulator::Fade, 50);
    bench.changeSettings(44100, 8);
    bench.runBlocks(1);
    EXPECT_EQ(g.leftRing().size(), 804u);
    EXPECT_EQ(g.engine().windowCapacity(), 800);
    EXPECT_EQ(g.engine().windowLength(), 400);
    EXPECT_FLOAT_EQ(g.engine().wrapLength(), 799);
}

// With pitch 1 and whole-block static lengths the output follows the input
// ring; positions stay inside the ring under the widest settings.
TEST(BufferGranulator, GrainsStayInsideTheRing)
{
    ModuleBench bench(44100, 16);
    auto& g = bench.load(new BufferGranulator());
    bench.setInputConstant(0, 0.5);
    bench.setInputConstant(1, 0.25);
    bench.setParameter(BufferGranulator::MinPitch, 2);
    bench.setParameter(BufferGranulator::MaxPitch, -2);
    bench.setParameter(BufferGranulator::ChangePitch, 0.01);
    bench.setParameter(BufferGranulator::Stretch1, 2);
    bench.setParameter(BufferGranulator::Stretch2, 0.01);
    bench.setParameter(BufferGranulator::MinStatic, 0.5);
    bench.setParameter(BufferGranulator::MaxStatic, 0.1);
    bench.setParameter(BufferGranulator::Fade, 0.5);
    for (int block = 0; block < 400; ++block) {
        bench.runBlocks(1);
        for (const double p : {g.engine().positionA(), g.engine().positionB()}) {
            ASSERT_GE(p, 0.0);
            ASSERT_LT(p, 1599.0);
        }
    }
    for (const Sample v : bench.output(1))
        ASSERT_TRUE(v >= 0 && v <= 0.25);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace buffer_granulator_test
} // namespace tarvik
