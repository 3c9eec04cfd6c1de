// Modules ticked after every block (displays, modulators, MIDI-to-parameter
// converters, the MIDI recorder, the OSC senders, the transports made of
// MIDI clock or of inputs) with a cable into them made and taken away while
// a patch plays on its own thread: the steps run beside the blocks, the
// module left as it stands meanwhile, and the untouched chain is heard every
// block. Run under the thread sanitizer too.
#include "modules/monitors/AudioStats.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "modules/monitors/MIDIValueDisplay.h"
#include "modules/midi/utilities/MIDIToParams.h"
#include "modules/param/MIDICCToParams.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/param/MIDIParameterNumberToParams.h"
#include "modules/osc/OSCCreator.h"
#include "modules/osc/OSCCreator2.h"
#include "modules/osc/OSCMIDI.h"
#include "modules/param/ParameterModulator.h"
#include "modules/recorders/MIDIFileRecorder.h"
#include "modules/transport/MIDIToSync.h"
#include "modules/transport/SyncCreator.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tarvik::test {
namespace ticked_modules_beside_edits_test {

bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// source -> end, the untouched chain, and a module side whose cable into
// the module under test a step makes and takes away.
struct Played {
    Played(int32_t rate, int32_t block, int32_t signal) : host(rate, block)
    {
        EXPECT_TRUE(host.link(source, 0, end, 0));
        auto* stepped = new SteppedModule();
        stepped->pins(signal, 0, 1);
        side = &host.add(stepped);
    }
    // Plays the patch on its own thread while the cable from side into
    // module is made and taken away, each step lasting four blocks beside
    // it (the editor made to wait there, as a descheduled one would), then
    // `after` blocks more: no block of the untouched chain is missed.
    void cableBeside(Nodlet& module, int after = 4)
    {
        BlockDriver driver(host.instance(), source, end);
        ASSERT_TRUE(waitFor([&] { return driver.ran.load() > 4; }));
        EXPECT_EQ(cableInAndOutSlowly(host, driver, *side, module), 2);
        const int ran = driver.ran.load();
        ASSERT_TRUE(waitFor([&] { return driver.ran.load() > ran + after; }));
        driver.stop();
        EXPECT_EQ(driver.missed.load(), 0);
        blocks = driver.ran.load();
    }
    PatchHost host;
    TestModule& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
    TestModule& end = host.add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    SteppedModule* side = nullptr;
    int blocks = 0;  // that ran
};

struct TickedKind {
    const char* name;
    int32_t signal;  // of the cable into the module
    std::function<Nodlet*()> make;
};

const TickedKind kKinds[] = {
    {"AudioValueDisplay", SignalSample, [] { return new AudioValueDisplay(1); }},
    {"MIDIValueDisplay", SignalMIDI, [] { return new MIDIValueDisplay(1); }},
    {"AudioStats", SignalSample, [] { return new AudioStats(); }},
    {"ParameterModulator", SignalSample, [] { return new ParameterModulator(); }},
    {"ParameterModulatorRelative", SignalSample, [] { return new ParameterModulatorRelative(); }},
    {"MIDICCToParams", SignalMIDI, [] { return new MIDICCToParams(); }},
    {"MIDINoteNumberToParam", SignalMIDI, [] { return new MIDINoteNumberToParam(); }},
    {"MIDINoteVelocityToParams", SignalMIDI, [] { return new MIDINoteVelocityToParams(); }},
    {"MIDIRPNToParams", SignalMIDI, [] { return new MIDIRPNToParams(); }},
    {"MIDIAftertouchToParams", SignalMIDI, [] { return new MIDIAftertouchToParams(); }},
    {"MIDICPToParam", SignalMIDI, [] { return new MIDICPToParam(); }},
    {"MIDIFileRecorder", SignalMIDI, [] { return new MIDIFileRecorder(); }},
    {"OSCCreator", SignalSample, [] { return new OSCCreator(2); }},
    {"OSCCreator2", SignalSample, [] { return new OSCCreator2(2); }},
    {"OSCMIDI", SignalMIDI, [] { return new OSCMIDI(); }},
    {"MIDIToSync", SignalMIDI, [] { return new MIDIToSync(); }},
    {"SyncCreator", SignalSample, [] { return new SyncCreator(); }},
};

// source -> end plays on its own thread; a cable from side into the ticked
// module is made and taken away, each step lasting four blocks beside it
// (the editor made to wait there, as a descheduled one would): no block of
// the untouched chain is missed.
TEST(TickedModulesBesideEditsThreads, ACableIntoATickedModuleChangesBesideTheBlocks)
{
    LogCapture quiet;
    for (const TickedKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Played played(44100, 64, kind.signal);
        played.side->outputLevel = 0.25;
        played.cableBeside(played.host.add(kind.make()));
    }
}

// A transport made of inputs, playing at 120 bpm from a gate held at 1,
// with a cable into it made and taken away beside the blocks: it runs on
// through the steps' blocks as its inputs last stood, so its position is
// every block's time, none lost (what follows it keeps time with the rest
// of the patch).
TEST(TickedModulesBesideEditsThreads, ATransportMadeOfInputsRunsOnThroughSteps)
{
    LogCapture quiet;
    Played played(44100, 64, SignalSample);  // side silent: the gate stays at 1
    TestModule& gate = played.host.add(&(new TestModule())->pins(SignalSample, 0, 1));
    gate.outputLevel = 1;
    auto& transport = played.host.add(new SyncCreator());
    ASSERT_TRUE(played.host.link(gate, 0, transport, SyncCreator::PlayingGate));
    played.cableBeside(transport);
    const double perBlock = 64 * 120.0 / 60.0 / 44100;
    EXPECT_NEAR(transport.position() / perBlock, double(played.blocks), 1e-6);
}

// A transport following a MIDI clock at 120 bpm (started in the first block,
// its clocks made in the patch, 2.048 per block of 2048 at 48 kHz), with a
// cable into it made and taken away beside the blocks: the clocks of the
// steps' blocks are lost, but it runs on through them at the tempo and
// counts them, so its next resynchronisation to the clock count lands on
// the sender's time.
TEST(TickedModulesBesideEditsThreads, AMIDIClockTransportKeepsTheSendersTimeThroughSteps)
{
    LogCapture quiet;
    constexpr uint64_t kBlock = 2048;
    Played played(48000, int32_t(kBlock), SignalMIDI);
    TestModule& clock = played.host.add(&(new TestModule())->pins(SignalMIDI, 0, 1));
    clock.onProcess = [](TestModule& self) {
        std::vector<MIDIEvent>& out = self.midiPorts().out(0);
        out.clear();
        const auto due = [](uint64_t blocks) { return blocks * kBlock * 48 / 48000; };
        const auto b = uint64_t(self.blocks);
        MIDIEvent e;
        e.status = 0xFA;
        if (b == 1)
            out.push_back(e);
        e.status = 0xF8;
        for (uint64_t c = due(b - 1); c < due(b); ++c)
            out.push_back(e);
    };
    auto& transport = played.host.add(new MIDIToSync());
    ASSERT_TRUE(played.host.link(clock, 0, transport, 0));
    // Past the next bar's resynchronisation (96 clocks, 47 blocks).
    played.cableBeside(transport, 100);
    const double perBlock = double(kBlock) / 48000 * 2.0;
    EXPECT_NEAR(transport.getSourceSyncInfo().ppqPos, clock.blocks * perBlock, 3.0 / 24);
}

} // namespace ticked_modules_beside_edits_test
} // namespace tarvik::test
