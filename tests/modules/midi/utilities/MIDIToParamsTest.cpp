#include "modules/midi/utilities/MIDIToParams.h"

#include "model/module/DeclaredNodlet.h"
#include "model/parameters/Parameter.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvik::midi_to_params_test {

double valueOf(Nodlet& module, int id)
{
    double v = -1.0;
    module.getParameter(id)->getValue(v);
    return v;
}

// Aftertouch drives the parameter of its note on any channel, scaled to
// 0..1; pressure 0 counts only with the reset option; the passthrough form
// hands every event on unchanged.
TEST(MIDIAftertouchToParams, PressureSetsTheNotesParameter)
{
    test::ModuleBench bench(48000, 64);
    auto& module = bench.load(new MIDIAftertouchToParams(true));
    EXPECT_EQ(module.getTypeId(), "com.tarvik.MIDIAftertouchToParams1");
    EXPECT_EQ(module.getParameter(61)->getName(), "Note_060 C5");
    bench.addMIDI(0, 1, 0xA3, 60, 127);
    bench.addMIDI(0, 2, 0xA0, 62, 64);
    bench.addMIDI(0, 3, 0xD0, 62, 0);
    bench.addMIDI(0, 4, 0xA5, 62, 0);  // pressure 0, reset off: skipped
    bench.runBlocks(1);
    EXPECT_EQ(valueOf(module, 61), 1.0);
    EXPECT_EQ(valueOf(module, 63), double(64.0f * (1.0f / 127.0f)));
    EXPECT_EQ(bench.midiOutput(0).size(), 4u);
    EXPECT_EQ(bench.midiOutput(0)[2].status, 0xD0);

    bench.setParameter(MIDIAftertouchToParams::ResetOnZero, 1);
    bench.addMIDI(0, 64 + 1, 0xA5, 62, 0);
    bench.runBlocks(1);
    EXPECT_EQ(valueOf(module, 63), 0.0);
}

// The first aftertouch with pressure after arming selects its note's
// parameter; pressure 0 never does.
TEST(MIDIAftertouchToParams, LearnPicksTheFirstPressedNote)
{
    test::ModuleBench bench(48000, 64);
    auto& module = bench.load(new MIDIAftertouchToParams(true));
    bench.setParameter(MIDIAftertouchToParams::ResetOnZero, 1);
    Parameter* learned = nullptr;
    EXPECT_FALSE(module.pollLearnedParameter(learned));
    bench.addMIDI(0, 1, 0xA0, 10, 0);
    bench.runBlocks(1);
    EXPECT_FALSE(module.pollLearnedParameter(learned));
    bench.addMIDI(0, 64 + 1, 0xA0, 20, 5);
    bench.runBlocks(1);
    ASSERT_TRUE(module.pollLearnedParameter(learned));
    ASSERT_NE(learned, nullptr);
    EXPECT_EQ(learned->getId(), 21);
}

// Channel pressure and program change set "Value" unscaled; the value is
// in place when processing ends, but its listeners are told by the GUI
// thread's command, never from processing.
TEST(MIDIValueToParam, SetsValueAndTellsListenersOnTheGUIThread)
{
    struct Case {
        const char* what;
        Nodlet* module;
        uint8_t status, data1;
        double value;
    };
    const std::vector<Case> cases = {
        {"channel pressure", new MIDICPToParam(true), 0xD5, 100, 100},
        {"program change", new MIDIPCToParam(true), 0xC0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);
        Nodlet& module = bench.load(c.module);
        MIDIPCToParam listener(false);
        Parameter* linked = listener.getParameter(MIDIValueToParam::Value);
        module.addLink(MIDIValueToParam::Value, linked);
        bench.addMIDI(0, 1, 0xA0, 1, 1);
        bench.addMIDI(0, 2, c.status, c.data1, 0);
        bench.runBlocks(1);
        EXPECT_EQ(valueOf(module, MIDIValueToParam::Value), c.value);
        EXPECT_EQ(valueOf(listener, MIDIValueToParam::Value), 0.0) << "told from processing";
        EXPECT_EQ(bench.pushedEvents().size(), 1u);
        EXPECT_EQ(bench.midiOutput(0).size(), 2u);
        bench.runModuleCommands();
        EXPECT_EQ(valueOf(listener, MIDIValueToParam::Value), c.value);
        module.removeLink(MIDIValueToParam::Value, linked);
    }
}

// A MIDI source for patches: sends its script in the first block it runs.
class ScriptedMIDI : public DeclaredNodlet {
public:
    explicit ScriptedMIDI(std::vector<MIDIEvent> script) : script_(std::move(script))
    {
        declare("com.tarvik.test.ScriptedMIDI", "Scripted MIDI");
        pins(SignalMIDI, 0, 1);
    }
    void process() override
    {
        if (sent_)
            return;
        midiOutput(0).insert(midiOutput(0).end(), script_.begin(), script_.end());
        sent_ = true;
    }

private:
    std::vector<MIDIEvent> script_;
    bool sent_ = false;
};

// The plain forms have no output: they convert as post-clock listeners of
// the patch, pulling their cabled input while in Processing mode; without
// a cable or when muted they change nothing.
TEST(MIDIValueToParam, PlainFormConvertsAfterEachBlock)
{
    test::LogCapture quiet;
    MIDIEvent program;
    program.status = 0xC3;
    program.data1 = 42;
    MIDIEvent pressure;
    pressure.status = 0xA0;
    pressure.data1 = 60;
    pressure.data2 = 127;
    test::PatchHost host(48000, 64);
    auto& source = host.add(new ScriptedMIDI({program, pressure}));
    auto& cabled = host.add(new MIDIPCToParam(false));
    auto& muted = host.add(new MIDIPCToParam(false));
    auto& loose = host.add(new MIDIPCToParam(false));
    auto& aftertouch = host.add(new MIDIAftertouchToParams(false));
    EXPECT_EQ(cabled.getNumOutputs(SignalMIDI), 0u);
    ASSERT_TRUE(host.link(source, 0, cabled, 0));
    ASSERT_TRUE(host.link(source, 0, muted, 0));
    ASSERT_TRUE(host.link(source, 0, aftertouch, 0));
    test::PatchHost::setAndTell(muted, Nodlet::ParamMode, 1);
    ASSERT_TRUE(host.renderOffline(64 * 8));
    EXPECT_EQ(valueOf(cabled, MIDIValueToParam::Value), 42.0);
    EXPECT_EQ(valueOf(muted, MIDIValueToParam::Value), 0.0);
    EXPECT_EQ(valueOf(loose, MIDIValueToParam::Value), 0.0);
    EXPECT_EQ(valueOf(aftertouch, 61), 1.0);
}

} // namespace tarvik::midi_to_params_test
