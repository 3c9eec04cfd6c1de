#include "modules/transport/MIDIToSync.h"
#include "modules/transport/SyncCreator.h"
#include "modules/transport/SyncToMIDI.h"

#include "util/SyncInfo.h"
#include "modules/transport/TransportTestSupport.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

namespace tarvik::transport_loop_test {

// A transport made from signals at 137 bpm, rendered as MIDI clock and read
// back as a sync source, offline: the slave settles on the master's tempo and bars.
TEST(TransportLoop, ClockOutLoopedIntoClockInReadsTheTempo)
{
    test::PatchHost host{48000, 64};
    auto level = [&host](Sample v) -> test::TestModule& {
        auto* m = new test::TestModule("com.tarvik.test.Level");
        m->pins(SignalSample, 0, 1);
        m->outputLevel = v;
        return host.add(m);
    };
    auto& gate = level(1);
    auto& tempo = level(137);
    auto& master = host.add(new SyncCreator());
    auto& clockOut = host.add(new SyncToMIDI());
    auto& slave = host.add(new MIDIToSync());
    ASSERT_TRUE(host.link(gate, 0, master, SyncCreator::PlayingGate));
    ASSERT_TRUE(host.link(tempo, 0, master, SyncCreator::TempoIn));
    ASSERT_TRUE(host.link(clockOut, 0, slave, 0));
    transport_test::follow(master, clockOut);

    const SyncInfo& in = master.getSourceSyncInfo();
    const SyncInfo& out = slave.getSourceSyncInfo();
    // 20 s rendered by the engine: the estimate moves 3/4 of the way per
    // window of 30 clocks.
    ASSERT_TRUE(host.renderOffline(20 * 48000));
    EXPECT_NEAR(slave.tempoEstimate(), 137.0, 0.1);
    EXPECT_NEAR(out.tempo, 137.0, 0.1);
    EXPECT_EQ(out.playing, 1);
    // The slave's position is resynchronised to the clock count every bar,
    // so it stays within a few clocks of the master's.
    EXPECT_NEAR(out.ppqPos, in.ppqPos, 4.0 / 24);
    clockOut.setSyncSource(nullptr);
}

} // namespace tarvik::transport_loop_test
