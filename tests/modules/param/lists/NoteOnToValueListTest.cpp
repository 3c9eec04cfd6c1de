/*
 * Checks that MIDI note-ons step a value list and write the entry to the "Modulation" parameter,
 * from where a link carries it on. NoteOnRig wires bench, list and Recorder together; tests add
 * notes at sample positions, run blocks and compare the sequence in Recorder::seen. The reset
 * trigger arrives on the sample input and shares the block with the notes, so its position
 * matters. The plain form, built with false, is tested without the rig for its pins, its input and
 * its OSC message.
 */
#include "modules/param/lists/MIDINoteOnToValueList.h"

#include "modules/param/ParamTestSupport.h"
#include "modules/param/lists/ListTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace note_on_list_test {

using list_test::pulses;
using list_test::setText;
using test::ModuleBench;

// Records every value "Modulation" takes through its link.
class Recorder : public DeclaredNodlet {
public:
    Recorder()
    {
        declare("com.tarvik.test.NoteOnListRecorder", "Recorder");
        param(0, "Seen").range(-100, 100).userRange(-100, 100);
    }
    void parameterChanged(int id, Parameter* p) override
    {
        DeclaredNodlet::parameterChanged(id, p);
        if (id == 0)
            seen.push_back(param(0).value());
    }
    void process() override {}
    std::vector<double> seen;
};

// A list linked to a Recorder. By default the user range of "Modulation" equals the Recorder's
// -100 to 100, so the recorded numbers can be compared with the list entries.
struct NoteOnRig {
    explicit NoteOnRig(const char* values, double low = -100, double high = 100) : bench(48000, 64)
    {
        list = &bench.load(new MIDINoteOnToValueList(true));
        Parameter* m = list->getParameter(MIDINoteOnToValueList::Modulation);
        m->setUserMax(high);
        m->setUserMin(low);
        setText(*list, MIDINoteOnToValueList::Values, values);
        list->addLink(MIDINoteOnToValueList::Modulation, recorder.getParameter(0));
        // Drops whatever the setup wrote through the link, so that seen starts with the first
        // note.
        recorder.seen.clear();
    }
    // Runs before the members are destroyed. The recorder goes before the bench, so the link has
    // to be cut while both ends still exist.
    ~NoteOnRig() { list->removeLink(MIDINoteOnToValueList::Modulation, recorder.getParameter(0)); }
    void noteOn(uint64_t at, uint8_t velocity = 100) { bench.addMIDI(0, at, 0x91, 60, velocity); }

    ModuleBench bench;
    MIDINoteOnToValueList* list = nullptr;
    Recorder recorder;
};

TEST(NoteOnToValueList, MIDIInputComesFirst)
{
    ModuleBench bench(48000, 64);
    MIDINoteOnToValueList& list = bench.load(new MIDINoteOnToValueList(false));
    const std::vector<PinInfo>& inputs = list.getConnectors(Nodlet::Inputs);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].type, SignalMIDI);
    EXPECT_EQ(inputs[1].type, SignalSample);
    EXPECT_EQ(inputs[1].name, "Input Trigger for reset");
    list.getConnectors(Nodlet::Inputs)[1].connections = 1;
    // New settings must keep the pin order and the connection count on the sample pin.
    bench.changeSettings(48000, 128);
    EXPECT_EQ(list.getConnectors(Nodlet::Inputs)[0].type, SignalMIDI);
    EXPECT_EQ(list.getConnectors(Nodlet::Inputs)[0].connections, 0);
    EXPECT_EQ(list.getConnectors(Nodlet::Inputs)[1].connections, 1);
}

TEST(NoteOnToValueList, NoteOnsStepAndWrap)
{
    NoteOnRig rig("1;2;3");
    for (uint64_t at : {1, 2, 3, 4})
        rig.noteOn(at);
    rig.bench.addMIDI(0, 5, 0x81, 60, 0);
    rig.noteOn(6, 0);
    rig.bench.runBlocks(1);
    // A note steps first and then puts out, so the first value is entry 1, which is 2. The
    // note-off and the note-on with velocity 0, which MIDI treats as a note-off, do not step, yet
    // both are passed through.
    EXPECT_EQ(rig.recorder.seen, (std::vector<double>{2, 3, 1, 2}));
    EXPECT_EQ(rig.bench.midiOutput(0).size(), 6u) << "passthrough";
}

TEST(NoteOnToValueList, OutputsAreClampedIntoTheUserRange)
{
    const struct {
        const char* values;
        // For "-3;7" the first note steps to 7, clamped to 1, and the second wraps to -3, clamped
        // to 0.
        std::vector<double> out;
    } cases[] = {{"5", {1, 1}}, {"", {0, 0}}, {"-3;7", {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        NoteOnRig rig(c.values, 0, 1);
        rig.noteOn(1);
        rig.noteOn(2);
        rig.bench.runBlocks(1);
        // Two values arrive even when the clamped result stays the same, as with "5".
        EXPECT_EQ(rig.recorder.seen.size(), 2u);
        EXPECT_EQ(rig.bench.parameter(MIDINoteOnToValueList::Modulation), c.out.back());
    }
}

// A trigger early in a block resets before every later note-on of it.
TEST(NoteOnToValueList, TriggerResetsBeforeEachLaterNoteOn)
{
    NoteOnRig rig("1;2;3");
    rig.bench.setInput(0, pulses(64, {10}));
    rig.noteOn(20);
    rig.noteOn(30);
    rig.bench.runBlocks(1);
    // The trigger at 10 is not used up by the first note: at 20 and again at 30 the list resets to
    // 1 and then steps to 2.
    EXPECT_EQ(rig.recorder.seen, (std::vector<double>{1, 2, 1, 2}));
    rig.recorder.seen.clear();
    // The signal is laid out from the start of the recording, so 192 samples also cover the second
    // block, the one run next.
    rig.bench.setInput(0, std::vector<Sample>(192, 1.0));
    rig.bench.runBlocks(1);
    EXPECT_EQ(rig.recorder.seen, (std::vector<double>{1})) << "no MIDI: one reset per block";
}

TEST(NoteOnToValueList, ShorterListStartsOver)
{
    NoteOnRig rig("1;2;3");
    rig.noteOn(1);
    rig.noteOn(2);
    rig.bench.runBlocks(1);
    EXPECT_EQ(rig.list->position(), 2u);
    setText(*rig.list, MIDINoteOnToValueList::Values, "9");
    // Position 2 does not exist in a list of one, and the reset happens with the text change,
    // before a block runs.
    EXPECT_EQ(rig.list->position(), 0u);
    // Sample 70 falls in the second block, 64 to 127.
    rig.noteOn(70);
    rig.bench.runBlocks(1);
    EXPECT_NEAR(rig.recorder.seen.back(), 9, 1e-9);
}

TEST(NoteOnToValueList, PlainFormWaitsForACable)
{
    ModuleBench bench(48000, 64);
    MIDINoteOnToValueList& list = bench.load(new MIDINoteOnToValueList(false));
    setText(list, MIDINoteOnToValueList::Values, "0.25;0.5");
    bench.setInputConstant(0, 1.0);
    list.runFromClock(1);
    // The input is high, but no cable is connected, so the first entry 0.25 is not written.
    EXPECT_EQ(bench.parameter(MIDINoteOnToValueList::Modulation), 0);
    OSCArgument text;
    text.type = OSCArgument::String;
    text.stringValue = "0.5;0.25";
    list.oscMessage("/Note_On_To_Value_List_1/value_list_set", {text});
    EXPECT_EQ(list.getParameter(MIDINoteOnToValueList::Values)->getStringValue(), "0.5;0.25");
}

} // namespace note_on_list_test
} // namespace tarvik
