/*
 * Runs a whole chain of transport modules under load from two threads. SyncCreator is the master;
 * SyncToMIDI and SyncToDINSync follow it, and the MIDI clock that SyncToMIDI sends feeds a
 * MIDIToSync. The test's own thread runs the blocks and checks the records at both ends of the
 * chain after each one, while a second thread keeps changing parameters.
 */
#include "modules/transport/MIDIToSync.h"
#include "modules/transport/SyncCreator.h"
#include "modules/transport/SyncToDINSync.h"
#include "modules/transport/SyncToMIDI.h"

#include "model/sync/MusicalPosition.h"
#include "util/SyncInfo.h"
#include "modules/transport/TransportTestSupport.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarvik::sync_modules_threads_test {

// Blocks run on one thread while another changes every parameter of the
// transport modules and runs their idle pass: no record is torn or
// inconsistent, and the tempo stays usable.
TEST(SyncModulesThreads, ParametersChangeWhileBlocksRun)
{
    test::PatchHost host{48000, 64};
    auto level = [&host](Sample v) -> test::TestModule& {
        auto* m = new test::TestModule("com.tarvik.test.Level");
        m->pins(SignalSample, 0, 1);
        m->outputLevel = v;
        return host.add(m);
    };
    auto& gate = level(1);
    auto& tempo = level(150);
    auto& master = host.add(new SyncCreator());
    auto& clockOut = host.add(new SyncToMIDI());
    auto& din = host.add(new SyncToDINSync());
    auto& slave = host.add(new MIDIToSync());
    ASSERT_TRUE(host.link(gate, 0, master, SyncCreator::PlayingGate));
    ASSERT_TRUE(host.link(tempo, 0, master, SyncCreator::TempoIn));
    ASSERT_TRUE(host.link(clockOut, 0, slave, 0));
    transport_test::follow(master, clockOut);
    transport_test::follow(master, din);
    // The DIN module is pulled by nobody: a capture of its pulse pulls it.
    auto& sink = host.add(new test::CaptureSink(1, 1 << 16));
    ASSERT_TRUE(host.link(din, 0, sink, 0));

    std::atomic<bool> done{false};
    std::thread controls([&] {
        for (int i = 0; i < 300; ++i) {
            test::PatchHost::setAndTell(master, SyncCreator::ParamNumerator, i % 64);
            test::PatchHost::setAndTell(master, SyncCreator::ParamDenominator, i % 6);
            test::PatchHost::setAndTell(slave, MIDIToSync::ParamWindow, 1 + i % 50);
            test::PatchHost::setAndTell(slave, MIDIToSync::ParamOverrideTempo, i % 3 == 0);
            test::PatchHost::setAndTell(slave, MIDIToSync::ParamResync, i % 5);
            test::PatchHost::setAndTell(slave, MIDIToSync::ParamNumerator, i % 64);
            test::PatchHost::setAndTell(din, SyncToDINSync::ParamPulseAt, i % 16);
            test::PatchHost::setAndTell(din, SyncToDINSync::ParamOverridePulseLength, i % 2);
            // Lengths run from 0 to 4999 and are often longer than half the pulse period. At i =
            // 135 the length is 4995 with the override on, while period choice 7, a quarter of a
            // beat, lasts 4800 samples at 150 bpm and allows 2400.
            test::PatchHost::setAndTell(din, SyncToDINSync::ParamUserPulseLength, i * 37 % 5000);
            test::PatchHost::setAndTell(clockOut, SyncToMIDI::ParamStopStartOnSongPosition, i % 2);
            slave.onNonGuiIdle();
            din.onNonGuiIdle();
        }
        done = true;
    });
    uint64_t stamp = 0;
    int blocks = 0;
    const SyncInfo& made = master.getSourceSyncInfo();
    const SyncInfo& read = slave.getSourceSyncInfo();
    // Goes on until the control thread has finished and at least 2000 blocks have run, so neither
    // a fast nor a slow control thread cuts the test short.
    while (!done || blocks < 2000) {
        transport_test::runBlock(host, stamp);
        ++blocks;
        // Both records are read on the thread that runs the blocks, between two blocks.
        for (const SyncInfo* info : {&made, &read}) {
            ASSERT_TRUE(MusicalPosition::isValidSignature(info->timeSigNumerator, info->timeSigDenominator));
            ASSERT_GT(info->tempo, 0.0);
            // Holds only if position and bar start change together, also when a new signature
            // moves the bar line.
            ASSERT_LE(info->barStartPos, info->ppqPos);
        }
    }
    // The control thread still uses these modules, so it has to end before they are detached from
    // the master.
    controls.join();
    clockOut.setSyncSource(nullptr);
    din.setSyncSource(nullptr);
}

} // namespace tarvik::sync_modules_threads_test
