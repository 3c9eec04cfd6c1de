// Modules the clock ticks (displays, modulators, MIDI-to-parameter
// converters, dummies, monitors, the key sender, the trigger, the MIDI
// recorder, the OSC senders, the transports made of MIDI clock or of inputs)
// with a cable into or out of them made and taken away while a patch plays
// on its own thread: the steps run beside the blocks, the module left as it
// stands meanwhile, and the untouched chain is heard every block. Run under
// the thread sanitizer too.
#include "modules/audio/routing/AudioDummy.h"
#include "modules/discrete/DiscreteDummy.h"
#include "modules/midi/MIDIDummy.h"
#include "modules/monitors/TickedKinds.h"
#include "modules/monitors/DiscreteMonitor.h"
#include "modules/monitors/MIDIMonitor.h"
#include "modules/monitors/MIDIMonitor2.h"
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
#include "modules/param/Trigger.h"
#include "modules/param/keys/KeySender.h"
#include "modules/param/lists/MIDINoteOnToValueList.h"
#include "platform/keys/KeyPoster.h"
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
#include <iterator>
#include <utility>
#include <vector>

namespace tarvik::test {
namespace ticked_modules_beside_edits_test {

bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// source -> end, the chain no edit touches, in a patch of its own.
struct UntouchedChain {
    explicit UntouchedChain(uint32_t endInputs = 1, int32_t rate = 44100, int32_t block = 64)
        : host(rate, block), source(host.add(&(new TestModule())->pins(SignalSample, 0, 1))),
          end(host.add(&(new TestModule())->pins(SignalSample, endInputs, 0).drivenEnd()))
    {
        EXPECT_TRUE(host.link(source, 0, end, 0));
    }
    PatchHost host;
    TestModule& source;
    TestModule& end;
};

SteppedModule& addStepped(PatchHost& host, int32_t signal, uint32_t inputs, uint32_t outputs)
{
    auto* stepped = new SteppedModule();
    stepped->pins(signal, inputs, outputs);
    return host.add(stepped);
}

// The blocks missed once `after` more have run after the steps.
int missedAfterSteps(BlockDriver& driver, int after = 4)
{
    const int ran = driver.ran.load();
    EXPECT_TRUE(waitFor([&] { return driver.ran.load() > ran + after; }));
    driver.stop();
    return driver.missed.load();
}

// The untouched chain and a module side whose cable into the module under
// test a step makes and takes away.
struct Played : UntouchedChain {
    Played(int32_t rate, int32_t block, int32_t signal)
        : UntouchedChain(1, rate, block), side(&addStepped(host, signal, 0, 1))
    {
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
        EXPECT_EQ(missedAfterSteps(driver, after), 0);
        blocks = driver.ran.load();
    }
    SteppedModule* side;
    int blocks = 0;  // that ran
};

// Beside those of tickedAfterTheBlock.
const TickedKind kKinds[] = {
    {"MIDINoteNumberToParam", SignalMIDI, [] { return new MIDINoteNumberToParam(); }},
    {"MIDINoteVelocityToParams", SignalMIDI, [] { return new MIDINoteVelocityToParams(); }},
    {"MIDIRPNToParams", SignalMIDI, [] { return new MIDIRPNToParams(); }},
    {"MIDIAftertouchToParams", SignalMIDI, [] { return new MIDIAftertouchToParams(); }},
    {"MIDICPToParam", SignalMIDI, [] { return new MIDICPToParam(); }},
    {"AudioDummy", SignalSample, [] { return new AudioDummy(2u, false); }},
    {"AudioDummyTerminal", SignalSample, [] { return new AudioDummy(2u, true); }},
    {"MIDIDummy", SignalMIDI, [] { return new MIDIDummy(false); }},
    {"MIDIDummyTerminal", SignalMIDI, [] { return new MIDIDummy(true); }},
    {"KeySender", SignalSample, [] { return new KeySender(); }},
    {"MIDINoteOnToValueList", SignalMIDI, [] { return new MIDINoteOnToValueList(false); }},
    {"MIDINoteOnToValueListPassthrough", SignalMIDI, [] { return new MIDINoteOnToValueList(true); }},
    {"MIDIMonitor", SignalMIDI, [] { return new MIDIMonitor(1); }},
    {"MIDIMonitorPassthrough", SignalMIDI, [] { return new MIDIMonitor(0); }},
    {"MIDIMonitor2", SignalMIDI, [] { return new MIDIMonitor2(1); }},
#ifdef NODLET_DISCRETE
    {"DiscreteDummyTerminal", SignalDiscrete, [] { return new DiscreteDummy(true); }},
    {"DiscreteMonitor", SignalDiscrete, [] { return new DiscreteMonitor(); }},
#endif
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
    std::vector<TickedKind> kinds = tickedAfterTheBlock();
    kinds.insert(kinds.end(), std::begin(kKinds), std::end(kKinds));
    for (const TickedKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Played played(44100, 64, kind.signal);
        played.side->outputLevel = 0.25;
        played.cableBeside(played.host.add(kind.make()));
    }
}

// The trigger, ticked before every block, with a cable out of it made and
// taken away beside the blocks, "Send Trigger" pressed in the middle of the
// first step: the untouched chain is heard every block, and the press
// fires once, in a block after the step (heard through the reader the
// trigger plays into), neither lost nor repeated.
TEST(TickedModulesBesideEditsThreads, ACableOutOfATriggerChangesBesideTheBlocksItsPressFiringOnce)
{
    LogCapture quiet;
    UntouchedChain chain(2);
    PatchHost& host = chain.host;
    Trigger& trigger = host.add(new Trigger());
    std::atomic<int> fired{0};
    TestModule& reader = host.add(&(new TestModule())->pins(SignalSample, 1, 1));
    reader.onProcess = [&](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            if (self.samplePorts().in(0)[k] == Sample(1))
                fired.fetch_add(1);
    };
    ASSERT_TRUE(host.link(trigger, 0, reader, 0));
    ASSERT_TRUE(host.link(reader, 0, chain.end, 1));
    SteppedModule& side = addStepped(host, SignalSample, 1, 0);
    BlockDriver driver(host.instance(), chain.source, chain.end);
    ASSERT_TRUE(waitFor([&] { return driver.ran.load() > 4; }));
    Parameter* send = trigger.getParameter(Trigger::SendTrigger);
    bool pressed = false;
    auto pressOnce = [&] {
        if (std::exchange(pressed, true))
            return;
        trigger.setParameterBool(send, true);
        trigger.fireParameterUpdate(send, true);
        EXPECT_EQ(fired.load(), 0);
    };
    EXPECT_EQ(cableInAndOutSlowly(host, driver, side, trigger, true, pressOnce), 2);
    EXPECT_TRUE(waitFor([&] { return fired.load() >= 1; }));
    EXPECT_EQ(missedAfterSteps(driver), 0);
    EXPECT_EQ(fired.load(), 1);
}

// The same inside a group the patch's walk can leave as a whole: a cable
// between the trigger and another member, outside a hold, fences the group
// and the trigger's own tick with it (which, with a press pending, reads the
// cables the step changes).
TEST(TickedModulesBesideEditsThreads, ACableOutOfATriggerInsideAGroupChangesBesideTheBlocks)
{
    LogCapture quiet;
    UntouchedChain chain;
    PatchHost& host = chain.host;
    NodletInstance& instance = host.instance();
    auto& group = host.add(new NodletGroup(&host.root()));
    auto* trigger = new Trigger();
    auto* side = new SteppedModule();
    side->pins(SignalSample, 1, 0);
    for (Nodlet* m : {static_cast<Nodlet*>(trigger), static_cast<Nodlet*>(side)}) {
        m->setContext(&instance);
        m->init(&instance, instance.getDSPInfo());
        group.addNodlet(m);
    }
    BlockDriver driver(instance, chain.source, chain.end);
    ASSERT_TRUE(waitFor([&] { return driver.ran.load() > 4; }));
    Parameter* send = trigger->getParameter(Trigger::SendTrigger);
    auto press = [&] {
        trigger->setParameterBool(send, true);
        trigger->fireParameterUpdate(send, true);
    };
    EXPECT_EQ(cableInAndOutSlowly(host, driver, *side, *trigger, true, press), 2);
    EXPECT_EQ(missedAfterSteps(driver), 0);
}

// A key sender holding its key down when a step that changes it begins:
// the blocks the step lasts send no key, and the key is let go.
TEST(TickedModulesBesideEditsThreads, AKeySenderChangedBesideTheBlocksLeavesNoKeyDown)
{
    LogCapture quiet;
    RecordingKeyPoster recorder;
    KeyPoster::install(&recorder);
    {
        UntouchedChain chain;
        PatchHost& host = chain.host;
        auto& sender = host.add(new KeySender());
        sender.setParameterDouble(sender.getParameter(KeySender::Key), 1);
        // One press on the first sample of each block while pressing.
        std::atomic<bool> pressing{true};
        TestModule& presser = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        presser.onProcess = [&](TestModule& self) {
            std::fill_n(self.samplePorts().out(0), self.dsp().bufferSize, Sample(0));
            self.samplePorts().out(0)[0] = pressing.load() ? Sample(1) : Sample(0);
        };
        ASSERT_TRUE(host.link(presser, 0, sender, KeySender::DownIn));
        SteppedModule& side = addStepped(host, SignalSample, 0, 1);
        BlockDriver driver(host.instance(), chain.source, chain.end);
        ASSERT_TRUE(waitFor([&] { return sender.queuedTransitions() > 0; }));
        pressing.store(false);
        const int ran = driver.ran.load();
        ASSERT_TRUE(waitFor([&] { return driver.ran.load() > ran + 2; }));
        sender.postPending();
        ASSERT_FALSE(recorder.posted().empty());
        EXPECT_TRUE(recorder.posted().back().down);
        recorder.clear();
        EXPECT_EQ(cableInAndOutSlowly(host, driver, side, sender), 2);
        EXPECT_EQ(missedAfterSteps(driver), 0);
        sender.postPending();
        const std::vector<RecordingKeyPoster::Posted> released{{KeySender::keyCode(1), false}};
        EXPECT_EQ(recorder.posted(), released);
    }
    KeyPoster::install(nullptr);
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
