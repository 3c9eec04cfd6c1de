/*
 * Checks the two MIDI selectors: one passes a single chosen input on, the other sends its input to
 * a single chosen output. The selection is a one-based sample signal, read at each event's offset,
 * so it can change within a block. Most tests load a module into a ModuleBench, queue events, run
 * one block of 64 samples and look at the output lists. The last one calls process() directly to
 * get an offset past the block's end.
 */
#include "modules/midi/MIDIInputSelector.h"
#include "modules/midi/MIDIOutputSelector.h"

#include "model/registry/Generator1.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(MIDISelectors, IdentityAndPins)
{
    std::unique_ptr<Nodlet> in(Generator1<MIDIInputSelector, uint32_t>(8).create());
    std::unique_ptr<Nodlet> out(Generator1<MIDIOutputSelector, uint32_t>(32).create());
    EXPECT_EQ(in->getTypeId(), "com.tarvik.MIDIInputSelector_8");
    EXPECT_EQ(in->getInstanceName(), "MIDI Input Selector");
    EXPECT_EQ(in->getNumInputs(SignalMIDI), 8u);
    EXPECT_EQ(in->getNumOutputs(SignalMIDI), 1u);
    EXPECT_EQ(out->getTypeId(), "com.tarvik.MIDIOutputSelector_32");
    EXPECT_EQ(out->getInstanceName(), "MIDIOutput Selector");
    EXPECT_EQ(out->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(out->getNumInputs(SignalMIDI), 1u);
    EXPECT_EQ(out->getNumOutputs(SignalMIDI), 32u);
    EXPECT_FALSE(in->hasFlags(Nodlet::FlagStepByStep));
    EXPECT_FALSE(out->hasFlags(Nodlet::FlagStepByStep));

    ModuleBench bench(44100, 64);
    Nodlet& m = bench.load(new MIDIInputSelector(8));
    // Connector 0 is the selection signal, so the MIDI inputs start at index 1 and index 2 is
    // "Input 2".
    EXPECT_EQ(m.getConnectors(Nodlet::Inputs)[0].name, "Input to use [1, 8]");
    EXPECT_EQ(m.getConnectors(Nodlet::Inputs)[2].name, "Input 2");
}

TEST(MIDIInputSelector, PassesEventsOfTheSelectedInputAtTheirOffset)
{
    ModuleBench bench(44100, 64);
    bench.load(new MIDIInputSelector(4));
    std::vector<Sample> selection(64, 1.0);
    // Samples 0 to 14 select input 1 and samples 15 to 63 select input 2, so the events at offsets
    // 10 and 20 fall on different sides of the change.
    for (size_t i = 15; i < 64; ++i)
        selection[i] = 2.0;
    bench.setInput(0, selection);
    bench.addMIDI(0, 10, 0x90, 60, 100);  // input 1, selected
    bench.addMIDI(0, 20, 0x80, 60, 0);    // input 1, no longer selected
    bench.addMIDI(1, 30, 0x91, 62, 90);   // input 2, selected
    bench.addMIDI(1, 5, 0xB1, 7, 1);      // input 2, not yet selected
    bench.runBlocks(1);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].status, 0x90);
    EXPECT_EQ(out[0].offset, 10);
    EXPECT_EQ(out[0].data2, 100);
    EXPECT_EQ(out[1].status, 0x91);
    EXPECT_EQ(out[1].offset, 30);
}

TEST(MIDIOutputSelector, RoutesBySelection)
{
    const struct {
        double selection;
        int output;  // -1: dropped
    } cases[] = {{0.0, -1}, {5.0, -1}, {3.9, 2}, {1.0, 0}, {-0.5, -1}};
    // The fraction is cut off before the one-based number becomes an index: 3.9 counts as 3 and
    // reaches output 2. With four outputs, 0.0, -0.5 and 5.0 match none and the event is dropped.
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        bench.load(new MIDIOutputSelector(4));
        bench.setInputConstant(0, c.selection);
        bench.addMIDI(0, 7, 0x90, 64, 1);
        bench.runBlocks(1);
        for (int o = 0; o < 4; ++o)
            EXPECT_EQ(bench.midiOutput(o).size(), o == c.output ? 1u : 0u) << c.selection << " output " << o;
    }
}

TEST(MIDIOutputSelector, LateEventsReadTheLastSelectionOfTheBlock)
{
    ModuleBench bench(44100, 64);
    MIDIOutputSelector& m = bench.load(new MIDIOutputSelector(4));
    std::vector<Sample> selection(64, 1.0);
    selection[63] = 4.0;
    m.setSampleInputPointer(0, selection.data());
    MIDIEvent late;
    late.status = 0x90;
    // Far past the 64 samples of the block: the selection is read at sample 63, which holds 4.0,
    // while the event keeps its own offset.
    late.offset = 5000;
    m.getMIDIInputEvents(0) = {late};
    m.process();
    EXPECT_TRUE(m.getMIDIOutputEvents(0).empty());
    ASSERT_EQ(m.getMIDIOutputEvents(3).size(), 1u);
    EXPECT_EQ(m.getMIDIOutputEvents(3)[0].offset, 5000);
    // The vector is local to the test, so the module must not keep a pointer to it.
    m.setSampleInputPointer(0, nullptr);
}

} // namespace
} // namespace tarvik
