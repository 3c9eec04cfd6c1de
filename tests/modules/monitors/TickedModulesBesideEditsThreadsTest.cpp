// Modules ticked after every block (displays, modulators, MIDI-to-parameter
// converters, the MIDI recorder, the OSC senders) with a cable into them
// made and taken away while a patch plays on its own thread: the steps run
// beside the blocks, the module left as it stands meanwhile, and the
// untouched chain is heard every block. Run under the thread sanitizer too.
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

} // namespace ticked_modules_beside_edits_test
} // namespace tarvik::test
