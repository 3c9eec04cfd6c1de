#include "modules/transport/MIDIToSync.h"

#include "util/SyncInfo.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "modules/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik::midi_to_sync_test {

using transport_test::MIDIFeed;

constexpr double kNsPerClockAt1BPM = 2.5e9;

class ClockToSync : public ::testing::Test {
protected:
    test::PatchHost host{48000, 64};
    MIDIFeed& feed = host.add(new MIDIFeed());
    MIDIToSync& sync = host.add(new MIDIToSync());
    const SyncInfo& info = sync.getSourceSyncInfo();
    uint64_t stamp = 0;
    // Arrival time of the next clock.
    double now = 1e9;

    void SetUp() override { ASSERT_TRUE(host.link(feed, 0, sync, 0)); }
    void block() { transport_test::runBlock(host, stamp); }
    void set(int id, double value) { test::PatchHost::setAndTell(sync, id, value); }
    // count clocks at bpm, one per block.
    void clocks(int count, double bpm)
    {
        for (int i = 0; i < count; ++i) {
            now += kNsPerClockAt1BPM / bpm;
            feed.send(0xF8, static_cast<uint64_t>(now));
            block();
        }
    }
    void message(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0)
    {
        feed.send(status, 0, data1, data2);
        block();
    }
};

TEST_F(ClockToSync, TempoFollowsTheClockFromTheFirstWindowOn)
{
    // The first clock only starts the measurement: a steady 120 stays 120.
    clocks(1 + 30, 120);
    EXPECT_NEAR(sync.tempoEstimate(), 120.0, 1e-4);
    EXPECT_NEAR(info.tempo, 120.0, 1e-4);
    clocks(30, 140);
    EXPECT_NEAR(sync.tempoEstimate(), 135.0, 1e-4);
    clocks(30, 140);
    EXPECT_NEAR(sync.tempoEstimate(), 138.75, 1e-4);

    // A pause in the clock is skipped, not measured as a slow tempo.
    now += 5e9;
    clocks(30, 140);
    EXPECT_NEAR(sync.tempoEstimate(), 138.75, 1e-4);
    clocks(1, 140);
    EXPECT_NEAR(sync.tempoEstimate(), 0.75 * 140 + 0.25 * 138.75, 1e-4);

    // A clock that really slows down a lot is followed after two intervals.
    clocks(2, 20);
    EXPECT_NEAR(sync.tempoEstimate(), 20.0, 1e-4);

    // With n = 1 every clock measures.
    set(MIDIToSync::ParamWindow, 1);
    clocks(1, 40);
    EXPECT_NEAR(sync.tempoEstimate(), 35.0, 1e-4);
}

TEST_F(ClockToSync, LoweringTheWindowAveragesWhatItHolds)
{
    clocks(1 + 20, 100);  // 20 intervals of a window of 30
    set(MIDIToSync::ParamWindow, 5);
    clocks(1, 100);
    EXPECT_NEAR(sync.tempoEstimate(), 0.75 * 100 + 0.25 * 120, 1e-4);
}

TEST_F(ClockToSync, ClocksWithoutArrivalTimeKeepTheTempoFiniteAndCount)
{
    for (int i = 0; i < 100; ++i) {
        feed.send(0xF8, 0);
        block();
    }
    EXPECT_EQ(sync.tempoEstimate(), 120.0);
    EXPECT_EQ(sync.clockCount(), 100u);
    // Two clocks at the same instant, then a sender restarted with an
    // earlier clock: nothing divides by zero or wraps around.
    set(MIDIToSync::ParamWindow, 1);
    feed.send(0xF8, 5000);
    feed.send(0xF8, 5000);
    block();
    feed.send(0xF8, 10);
    block();
    EXPECT_TRUE(std::isfinite(info.tempo));
    EXPECT_EQ(sync.tempoEstimate(), 120.0);
}

TEST_F(ClockToSync, SongPositionStartStopAndResync)
{
    message(0xF2, 16, 0);
    EXPECT_EQ(info.ppqPos, 4.0);
    EXPECT_EQ(info.barStartPos, 4.0);
    EXPECT_EQ(sync.clockCount(), 96u);
    EXPECT_EQ(info.changed, 1);
    EXPECT_EQ(info.playing, 0);
    block();
    EXPECT_EQ(info.changed, 0);

    message(0xFA);
    EXPECT_EQ(info.playing, 1);
    EXPECT_EQ(sync.clockCount(), 0u);
    // 95 clocks: the position only follows the tempo (one block per clock).
    clocks(95, 120);
    const double blockQN = 64.0 / 48000 * 2.0;
    EXPECT_NEAR(info.ppqPos, 96 * blockQN, 1e-9);
    // The 96th clock closes the bar of 4/4: the position snaps to it.
    clocks(1, 120);
    EXPECT_EQ(info.ppqPos, 4.0);
    EXPECT_EQ(info.barStartPos, 4.0);
    EXPECT_EQ(info.changed, 1);
    block();
    EXPECT_NEAR(info.ppqPos, 4.0 + blockQN, 1e-9);

    message(0xFC);
    EXPECT_EQ(info.playing, 0);
    EXPECT_EQ(info.changed, 1);
    message(0xFB);
    EXPECT_EQ(info.playing, 1);
}

TEST_F(ClockToSync, ShortBarsResyncOnFractionalQuarterNotes)
{
    set(MIDIToSync::ParamNumerator, 2);    // 3
    set(MIDIToSync::ParamDenominator, 3);  // 8
    block();
    EXPECT_EQ(info.timeSigNumerator, 3);
    EXPECT_EQ(info.timeSigDenominator, 8);
    message(0xFA);
    clocks(36, 120);
    EXPECT_EQ(info.ppqPos, 1.5);
    EXPECT_EQ(info.barStartPos, 1.5);

    // "never": the position only follows the tempo.
    set(MIDIToSync::ParamResync, 4);
    clocks(36, 120);
    EXPECT_NEAR(info.ppqPos, 1.5 + 36 * 64.0 / 48000 * 2.0, 1e-9);

    // A signature change while playing waits for the stop.
    set(MIDIToSync::ParamNumerator, 6);
    block();
    EXPECT_EQ(info.timeSigNumerator, 3);
    message(0xFC);
    EXPECT_EQ(info.timeSigNumerator, 7);
}

TEST_F(ClockToSync, RoundingOverrideAndTheShownTempo)
{
    struct Case {
        double bpm;
        double shown;
    };
    set(MIDIToSync::ParamRoundTempo, 1);
    set(MIDIToSync::ParamWindow, 1);
    // Each estimate is 3/4 of the clock's tempo and 1/4 of the last one.
    for (const Case& c : {Case{119.6, 120}, Case{119.4, 119}}) {
        for (int i = 0; i < 20; ++i)
            clocks(1, c.bpm);
        EXPECT_EQ(info.tempo, c.shown) << c.bpm;
    }
    // The idle pass shows the tempo.
    sync.onNonGuiIdle();
    double shown = 0;
    sync.getParameter(MIDIToSync::ParamTempo)->getValue(shown);
    EXPECT_EQ(shown, 119.0);
    EXPECT_FALSE(sync.getParameter(MIDIToSync::ParamTempo)->isSaveable());

    set(MIDIToSync::ParamOverrideTempo, 1);
    EXPECT_TRUE(sync.getParameter(MIDIToSync::ParamTempo)->isSaveable());
    set(MIDIToSync::ParamTempo, 90);
    clocks(5, 150);
    EXPECT_EQ(info.tempo, 90.0);
    EXPECT_GT(sync.tempoEstimate(), 140.0);  // the clock is still measured
}

TEST_F(ClockToSync, MutedModuleFreezesItsRecordAndTicksWithoutAllocating)
{
    message(0xFA);
    clocks(10, 120);
    const double frozen = info.ppqPos;
    sync.setProcessingMode(Nodlet::ModeMute, false);
    clocks(10, 120);
    EXPECT_EQ(info.ppqPos, frozen);
    sync.setProcessingMode(Nodlet::ModeProcess, false);

    feed.send(0xF8, static_cast<uint64_t>(now += 2e7));
    feed.send(0xF2, 0, 3, 0);
    feed.send(0xFC);
    const uint64_t before = test::AllocationGuard::allocations();
    {
        test::AllocationGuard guard;
        sync.clockTick(stamp, 0);
    }
    EXPECT_EQ(test::AllocationGuard::allocations(), before);
    EXPECT_EQ(info.ppqPos, 0.75);
}

} // namespace tarvik::midi_to_sync_test
