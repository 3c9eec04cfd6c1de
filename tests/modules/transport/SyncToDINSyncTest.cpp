#include "modules/transport/SyncToDINSync.h"

#include "util/SyncInfo.h"
#include "modules/transport/TransportTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::sync_to_din_test {

// Where pulses start and how long they last in a pulse signal.
struct Pulses {
    std::vector<size_t> starts;
    std::vector<size_t> lengths;
};

Pulses pulsesOf(const std::vector<Sample>& y)
{
    Pulses p;
    for (size_t i = 0; i < y.size(); ++i) {
        if (y[i] == 1.0 && (i == 0 || y[i - 1] != 1.0))
            p.starts.push_back(i);
        if (y[i] == 1.0 && (i + 1 == y.size() || y[i + 1] != 1.0) && !p.starts.empty())
            p.lengths.push_back(i + 1 - p.starts.back());
        EXPECT_TRUE(y[i] == 0.0 || y[i] == 1.0) << i;
    }
    return p;
}

class DINOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        transport_test::follow(source, din);
        source.connectListeners();
        info.playing = 1;
        info.tempo = 120;
    }
    void TearDown() override { din.setSyncSource(nullptr); }
    // count blocks of a source playing on from where it stands.
    void play(int count)
    {
        for (int b = 0; b < count; ++b) {
            bench.runBlocks(1);
            info.ppqPos += bench.dsp().bufferDuration * info.tempo / 60.0;
        }
    }
    double shown(int id)
    {
        double v = 0;
        din.getParameter(id)->getValue(v);
        return v;
    }

    transport_test::RecordSource source;
    SyncInfo& info = source.getSourceSyncInfo();
    test::ModuleBench bench{48000, 512};
    SyncToDINSync& din = bench.load(new SyncToDINSync());
};

TEST_F(DINOut, QuarterNotePulsesAtHalfTheirPeriod)
{
    // 4 s (8 quarter notes) and 30 blocks: the edge at 8.0 lies on the end
    // of block 375 and starts the pulse at the first sample of the next.
    play(48000 * 4 / 512 + 30);
    const Pulses p = pulsesOf(bench.output(SyncToDINSync::PulseOut));
    // The first edge at 0.5 is a low one; pulses start on every beat after.
    ASSERT_EQ(p.starts.size(), 8u);
    for (size_t k = 0; k < p.starts.size(); ++k) {
        EXPECT_EQ(p.starts[k], 24000 * (k + 1)) << k;
        if (k < p.lengths.size()) {
            EXPECT_EQ(p.lengths[k], 12000u) << k;
        }
    }
    for (Sample g : bench.output(SyncToDINSync::GateOut))
        ASSERT_EQ(g, 1.0);
    bench.runIdle();
    EXPECT_EQ(shown(SyncToDINSync::ParamMaxPulseLength), 12000);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST_F(DINOut, UserLengthIsClampedAndTakenMidPulse)
{
    bench.setParameter(SyncToDINSync::ParamUserPulseLength, 100);
    bench.setParameter(SyncToDINSync::ParamOverridePulseLength, 1);
    play(48000 * 2 / 512);
    Pulses p = pulsesOf(bench.output(SyncToDINSync::PulseOut));
    ASSERT_EQ(p.starts.size(), 3u);
    EXPECT_EQ(p.lengths, (std::vector<size_t>{100, 100, 100}));

    // Above the half period while playing: clamped, and shown clamped.
    bench.setParameter(SyncToDINSync::ParamUserPulseLength, 50000);
    play(1);
    bench.runIdle();
    EXPECT_EQ(shown(SyncToDINSync::ParamUserPulseLength), 12000);

}

TEST_F(DINOut, OverrideSwitchedOnInALongPulseShortensItFromThere)
{
    // The pulse of beat 1 starts at sample 24000; 52 blocks later it has
    // run 2624 samples. A user length set while the override is off waits.
    play(52);
    bench.setParameter(SyncToDINSync::ParamUserPulseLength, 2000);
    bench.setParameter(SyncToDINSync::ParamOverridePulseLength, 1);
    play(10);
    const Pulses p = pulsesOf(bench.output(SyncToDINSync::PulseOut));
    ASSERT_EQ(p.starts, (std::vector<size_t>{24000}));
    EXPECT_EQ(p.lengths, (std::vector<size_t>{52 * 512 + 2000 - 24000}));
}

TEST_F(DINOut, StoppedOrWithoutSourceIsSilent)
{
    play(30);
    info.playing = 0;
    bench.clearOutputs();
    play(4);
    din.setSyncSource(nullptr);
    play(4);
    for (int pin : {0, 1})
        for (Sample v : bench.output(pin))
            ASSERT_EQ(v, 0.0);
}

TEST(DINPeriods, ChoicesAreFourOverTheirDenominator)
{
    const int denominators[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 384};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(SyncToDINSync::periodOf(i), 4.0 / denominators[i]) << i;
    EXPECT_EQ(SyncToDINSync::periodOf(16), 0.0);
}

} // namespace tarvik::sync_to_din_test
