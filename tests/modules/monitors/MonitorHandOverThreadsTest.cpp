/*
 * Runs each monitor's processing on one thread while the test thread acts as the GUI, publishing,
 * pressing buttons and changing settings in the meantime. overlap drives both sides and ends with
 * one GUI pass after the processing thread has finished. How the two interleave differs from run
 * to run, so the checks cover what must hold in any order: the start of a text, a value once seen,
 * the last event.
 */
#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/AudioMonitor.h"
#include "modules/monitors/AudioStats.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "modules/monitors/DiscreteMonitor.h"
#include "modules/monitors/MIDIMonitor.h"
#include "modules/monitors/MIDIValueDisplay.h"
#include "modules/monitors/WaveViewer.h"

#include "model/parameters/Parameter.h"
#include "modules/monitors/MonitorRig.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace tarvik::monitor_handover_threads_test {

using test::ModuleBench;
using test::MonitorRig;

// Runs blocks on a processing thread while this thread, the GUI thread,
// runs gui until the blocks are done: the monitors' hand-overs must hold
// without locks on the processing side (the thread sanitizer checks them).
void overlap(const std::function<void()>& blocks, const std::function<void()>& gui)
{
    std::atomic<bool> done{false};
    std::thread processing([&] {
        blocks();
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        gui();
    processing.join();
    // The loop can end before the GUI side has seen the last blocks, or even without a single
    // pass. This call, after the join, publishes what is left, and the checks after overlap rely
    // on it.
    gui();
}

void press(Nodlet& m, int id, bool on)
{
    Parameter* p = m.getParameter(id);
    m.setParameterBool(p, on);
    m.fireParameterUpdate(p, true);
}

TEST(MonitorHandOver, AudioMonitorLogAndResetMeetTheIdlePass)
{
    MonitorRig rig(44100, 64);
    AudioMonitor& m = rig.load(new AudioMonitor);
    rig.signal = [](uint64_t pos) { return Sample(double(pos % 100) / 100.0); };
    int round = 0;
    overlap([&] { rig.tick(4000); },
            [&] {
                rig.idle();
                if (++round % 7 == 0)
                    press(m, AudioMonitor::ResetMinMax, true);
                // Freeze alternates every 11 passes: off at 11, on at 22, off at 33. Together with
                // the reset every 7 passes this brings up changing combinations of the two.
                if (round % 11 == 0)
                    press(m, AudioMonitor::Freeze, round % 22 == 0);
            });
    const std::string text = rig.text(AudioMonitor::Activity);
    EXPECT_EQ(text.rfind("Min: ", 0), 0u) << text;
}

TEST(MonitorHandOver, StatisticsAndValueDisplaysAnnounceOnTheGUIThread)
{
    ModuleBench stats(44100, 64);
    AudioStats& s = stats.load(new AudioStats(true));
    std::vector<Sample> ramp(64 * 50);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = Sample(k);
    stats.setInput(0, ramp);
    overlap([&] { stats.runBlocks(2000); }, [&] { stats.runIdle(); });
    // Starts at -1, which the input never contains, so the check also fails if getValue writes
    // nothing.
    double last = -1;
    s.getParameter(AudioStats::Last)->getValue(last);
    EXPECT_GE(last, 0.0);

    ModuleBench display(44100, 64);
    display.load(new AudioValueDisplay(0));
    display.setInput(0, ramp);
    auto tick = [&] {
        for (GuiIdleListener* l : display.context().guiIdleListeners)
            l->OnIdle(66);
    };
    overlap([&] { display.runBlocks(2000); }, tick);
    EXPECT_FALSE(display.pushedEvents().empty());

    ModuleBench midi(44100, 64);
    MIDIValueDisplay& d = midi.load(new MIDIValueDisplay(0));
    // The messages are queued before the thread starts, so the queue is not changed during the
    // run. A step of 70 moves data 1 by 70 modulo 128, so each message differs from the one before
    // and gives the display something new.
    for (uint64_t at = 0; at < 64 * 2000; at += 70)
        midi.addMIDI(0, at, 0x90, uint8_t(at % 128), 100);
    int round = 0;
    auto tickMidi = [&] {
        for (GuiIdleListener* l : midi.context().guiIdleListeners)
            l->OnIdle(66);
        if (++round % 5 == 0)
            midi.setParameter(MIDIValueDisplay::UserFriendly, round % 10 == 0);
    };
    overlap([&] { midi.runBlocks(2000); }, tickMidi);
    EXPECT_FALSE(midi.pushedEvents().empty());
    (void)d;
}

TEST(MonitorHandOver, EventLogsAreNeverSeenHalfWritten)
{
    MonitorRig rig(44100, 64, SignalMIDI);
    MIDIMonitor& m = rig.load(new MIDIMonitor);
    int round = 0;
    overlap(
        [&] {
            for (int b = 0; b < 3000; ++b) {
                // The queue is filled on the thread that also runs the blocks, so the rig itself
                // is not shared here, only the monitor's log.
                rig.midiNext.push_back(MIDIEvent{0x90, uint8_t(b % 128), 64});
                rig.tick();
            }
        },
        [&] {
            rig.idle();
            const std::string text = rig.text(LogMonitor::Activity);
            // A failed assertion leaves just this lambda, so overlap still reaches the join.
            ASSERT_EQ(text.rfind(MIDIMonitor::kHeader, 0), 0u);
            if (++round % 13 == 0)
                press(m, LogMonitor::ClearBuffer, true);
        });

#ifdef NODLET_DISCRETE
    MonitorRig discrete(44100, 64, SignalDiscrete);
    discrete.load(new DiscreteMonitor);
    overlap(
        [&] {
            for (int b = 0; b < 3000; ++b) {
                DiscreteEvent e;
                e.value = b;
                discrete.discreteNext.push_back(e);
                discrete.tick();
            }
        },
        [&] { discrete.idle(); });
    const std::string text = discrete.text(LogMonitor::Activity);
    // The newest event has to be in the text, since the final idle pass comes after the last
    // block.
    EXPECT_NE(text.find("Real value 2999.000000 @ 0"), std::string::npos);
#endif
}

// The level records are written by the processing side and read and cleared
// by the panel's tick, field by field.
TEST(MonitorHandOver, LevelRecordsAndTheWaveBufferAreShared)
{
    ModuleBench bench(44100, 64);
    AudioLevelMeter& meter = bench.load(new AudioLevelMeter);
    bench.setInputConstant(0, 1.5);
    float seen = 0;
    overlap([&] { bench.runBlocks(3000); },
            [&] {
                LevelMeterChannel* c = meter.channel(0);
                if (c->updated) {
                    // The record is cleared on each pass that finds it updated, so the maximum is
                    // gathered here across passes.
                    seen = std::max(seen, float(c->maxLevel));
                    c->clipped = 0;
                    c->maxLevel = 0.0f;
                    c->updated = 0;
                }
            });
    EXPECT_FLOAT_EQ(seen, 1.5f);

    ModuleBench wave(44100, 64);
    WaveViewer& w = wave.load(new WaveViewer(2, false));
    wave.setInputConstant(1, 0.25);
    int round = 0;
    overlap([&] { wave.runBlocks(3000); },
            [&] {
                // The size changes every third pass, to 5 ms on odd rounds (3, 9) and 50 ms on
                // even ones (6, 12), while the blocks keep writing.
                if (++round % 3 == 0)
                    wave.setParameter(WaveViewer::SizeMs, round % 2 ? 5.0 : 50.0);
                wave.runIdle();
                for (GuiIdleListener* l : wave.context().guiIdleListeners)
                    l->OnIdle(60);
            });
    EXPECT_GT(w.frames(), 0u);
}

} // namespace tarvik::monitor_handover_threads_test
