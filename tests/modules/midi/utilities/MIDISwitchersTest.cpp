#include "modules/midi/utilities/MIDISwitchers.h"

#include "model/events/EventOverflow.h"
#include "model/parameters/Parameter.h"
#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::midi_switchers_test {

using Sent = std::vector<std::vector<int>>;

// "Active Output" and the mode parameters as the GUI thread published them.
void expectPublished(const test::ModuleBench& bench, int32_t outputs, int32_t active)
{
    EXPECT_EQ(bench.parameterInt(MIDISwitcherBase::ActiveOutput), active);
    for (int32_t k = 0; k < outputs; ++k)
        EXPECT_EQ(bench.parameterInt(k + 1), k == active ? 0 : 1) << "mode of output " << k;
}

// A program change switches at its offset: what came before stays on the
// old output, which also gets all-notes-off, all-sound-off and the held
// notes at the program change's offset; the program change goes nowhere.
// The parameters follow on the GUI thread, not from processing.
TEST(MIDISwitcher, ProgramChangeSwitchesAtItsOffset)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDISwitcher);
    bench.addMIDI(0, 5, 0x91, 60, 100);
    bench.addMIDI(0, 10, 0xC4, 17, 0);
    bench.addMIDI(0, 12, 0x91, 62, 100);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0),
              (Sent{{5, 0x91, 60, 100}, {10, 0xB4, 123, 0}, {10, 0xB4, 120, 0}, {10, 0x91, 60, 0}}));
    EXPECT_EQ(test::sentOn(bench, 1), (Sent{{12, 0x91, 62, 100}}));
    EXPECT_EQ(bench.parameterInt(MIDISwitcherBase::ActiveOutput), 0) << "not announced from processing";
    bench.runModuleCommands();
    expectPublished(bench, 16, 1);
}

// Outputs and closings of one switcher over cases of input and settings.
TEST(MIDISwitcher, ClosingFollowsTheFlags)
{
    struct Case {
        const char* what;
        bool closeNotes, closeSustain;
        uint8_t pedal;
        Sent old;
    };
    const std::vector<Case> cases = {
        {"sustain closed after the notes", true, true, 127,
         {{0, 0x90, 60, 100}, {1, 0xB3, 64, 127}, {40, 0xB0, 123, 0}, {40, 0xB0, 120, 0}, {40, 0x90, 60, 0},
          {40, 0xB3, 64, 0}}},
        {"63 is pedal up", true, true, 63,
         {{0, 0x90, 60, 100}, {1, 0xB3, 64, 63}, {40, 0xB0, 123, 0}, {40, 0xB0, 120, 0}, {40, 0x90, 60, 0}}},
        {"nothing closed", false, false, 127, {{0, 0x90, 60, 100}, {1, 0xB3, 64, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);
        auto& switcher = bench.load(new MIDISwitcher);
        bench.setParameter(switcher.closeNotesId(), c.closeNotes);
        bench.setParameter(switcher.closeSustainId(), c.closeSustain);
        bench.addMIDI(0, 0, 0x90, 60, 100);
        bench.addMIDI(0, 1, 0xB3, 64, c.pedal);
        bench.addMIDI(0, 40, 0xC0, 2, 0);
        bench.runBlocks(1);
        EXPECT_EQ(test::sentOn(bench, 0), c.old);
        EXPECT_EQ(test::busyPorts(bench, 16), (std::vector<size_t>{0}));
        EXPECT_EQ(switcher.getActiveOutput(), 2);
    }
}

// A switch from the panel takes effect at the next block: the old output
// gets the held notes ended at that block's offset 0.
TEST(MIDISwitcher, PanelSwitchClosesOnTheOldOutput)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDISwitcher);
    bench.addMIDI(0, 10, 0x91, 60, 100);
    bench.addMIDI(0, 64 + 3, 0x91, 61, 100);
    bench.runBlocks(1);
    bench.setParameter(MIDISwitcherBase::ActiveOutput, 3);
    expectPublished(bench, 16, 3);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{10, 0x91, 60, 100}, {64, 0x91, 60, 0}}));
    EXPECT_EQ(test::sentOn(bench, 3), (Sent{{67, 0x91, 61, 100}}));
}

// A mode parameter set to 0 selects its output and sets every other mode
// to 1; an "Active Output" past the outputs (a setter that ignores the
// range) is brought to the last output.
TEST(MIDISwitcher, ModeParametersAndOutOfRangeSelect)
{
    test::ModuleBench bench(48000, 64);
    auto& switcher = bench.load(new MIDISwitcher);
    bench.setParameter(5, 0);
    expectPublished(bench, 16, 4);
    Parameter* active = switcher.getParameter(MIDISwitcherBase::ActiveOutput);
    active->setValue(40.0);
    switcher.parameterChanged(MIDISwitcherBase::ActiveOutput, active);
    bench.addMIDI(0, 1, 0x90, 1, 1);
    bench.runBlocks(1);
    EXPECT_EQ(test::busyPorts(bench, 16), (std::vector<size_t>{15}));
}

// The control input selects output program mod N; the music input's own
// program changes pass unless marked as control; at equal offsets the
// music goes first.
TEST(MIDISwitcher2, ControlInputSelects)
{
    struct Case {
        uint32_t outputs;
        size_t expected;
    };
    for (const Case& c : {Case{32, 8}, Case{16, 8}, Case{64, 40}, Case{128, 40}}) {
        SCOPED_TRACE(c.outputs);
        test::ModuleBench bench(48000, 64);
        auto& switcher = bench.load(new MIDISwitcher2(c.outputs));
        EXPECT_EQ(switcher.getOutputCount(), int32_t(c.outputs));
        bench.addMIDI(MIDISwitcher2::Music, 3, 0xC0, 9, 0);
        bench.addMIDI(MIDISwitcher2::Music, 7, 0x90, 60, 100);
        bench.addMIDI(MIDISwitcher2::Control, 7, 0xC5, 40, 0);
        bench.addMIDI(MIDISwitcher2::Control, 8, 0x90, 61, 100);  // dropped
        bench.addMIDI(MIDISwitcher2::Music, 9, 0x90, 62, 100);
        bench.runBlocks(1);
        EXPECT_EQ(test::sentOn(bench, 0), (Sent{{3, 0xC0, 9, 0}, {7, 0x90, 60, 100}, {7, 0xB5, 123, 0},
                                                {7, 0xB5, 120, 0}, {7, 0x90, 60, 0}}));
        EXPECT_EQ(test::sentOn(bench, c.expected), (Sent{{9, 0x90, 62, 100}}));
        bench.runModuleCommands();
        expectPublished(bench, int32_t(c.outputs), int32_t(c.expected));
    }
    test::ModuleBench marked(48000, 64);
    marked.load(new MIDISwitcher2);
    MIDIEvent program;
    program.status = 0xC0;
    program.data1 = 3;
    program.data3 = 2;
    marked.addMIDI(MIDISwitcher2::Music, 1, program);
    marked.addMIDI(MIDISwitcher2::Music, 2, 0x90, 1, 1);
    marked.runBlocks(1);
    EXPECT_EQ(test::sentOn(marked, 3), (Sent{{2, 0x90, 1, 1}}));
}

// Keep-track: a note ends on the output that started it, a note-on
// repeated for a routed note goes there too, and nothing is written at a
// switch.
TEST(MIDISwitcher2, KeepTrackEndsNotesWhereTheyStarted)
{
    test::ModuleBench bench(48000, 64);
    auto& switcher = bench.load(new MIDISwitcher2);
    bench.setParameter(switcher.keepTrackId(), 1);
    EXPECT_EQ(bench.parameterInt(switcher.closeNotesId()), 0) << "the two options exclude each other";
    bench.setParameter(MIDISwitcherBase::ActiveOutput, 2);
    bench.addMIDI(MIDISwitcher2::Music, 1, 0x90, 60, 100);
    bench.addMIDI(MIDISwitcher2::Control, 2, 0xC0, 5, 0);
    bench.addMIDI(MIDISwitcher2::Music, 3, 0x90, 60, 90);
    bench.addMIDI(MIDISwitcher2::Music, 4, 0x80, 60, 0);
    bench.addMIDI(MIDISwitcher2::Music, 5, 0x80, 61, 0);  // no route: active output
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 2), (Sent{{1, 0x90, 60, 100}, {3, 0x90, 60, 90}, {4, 0x80, 60, 0}}));
    EXPECT_EQ(test::sentOn(bench, 5), (Sent{{5, 0x80, 61, 0}}));

    // Turning close-notes on turns keep-track off and forgets the routes.
    bench.clearOutputs();
    bench.addMIDI(MIDISwitcher2::Music, 64 + 1, 0x90, 70, 100);
    bench.runBlocks(1);
    bench.setParameter(switcher.closeNotesId(), 1);
    EXPECT_EQ(bench.parameterInt(switcher.keepTrackId()), 0);
    bench.setParameter(switcher.keepTrackId(), 1);
    bench.setParameter(MIDISwitcherBase::ActiveOutput, 7);
    bench.addMIDI(MIDISwitcher2::Music, 128 + 1, 0x80, 70, 0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 7), (Sent{{129, 0x80, 70, 0}})) << "the route was forgotten";
}

// Skipped blocks (muted or bypassed) lead to one more announcement.
TEST(MIDISwitcher2, SkippedBlocksRepublish)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDISwitcher2);
    bench.setParameter(MIDISwitcherBase::ActiveOutput, 6);
    bench.runBlocks(2);
    bench.runModuleCommands();
    bench.module().getParameter(7)->setValue(1.0);  // overwritten elsewhere
    bench.skipBlocks(3);
    bench.runBlocks(1);
    bench.runModuleCommands();
    expectPublished(bench, 16, 6);
}

// Both inputs full in one block, every program change switching to the
// output already active, which then takes the music and an all-notes-off
// and all-sound-off per program change: what does not fit is dropped and
// counted, in every size, and processing allocates nothing.
TEST(MIDISwitcher2, FullInputsFillTheOutputWithoutAllocating)
{
    for (uint32_t outputs : {16u, 32u, 64u, 128u}) {
        SCOPED_TRACE(outputs);
        test::ModuleBench bench(48000, 64);
        bench.load(new MIDISwitcher2(outputs));
        for (int k = 0; k < int(kEventListCapacity); ++k) {
            if (k % 2)
                bench.addMIDI(MIDISwitcher2::Music, uint64_t(k / 4), uint8_t(0x90 | (k % 16)), uint8_t(k / 2), 100);
            else
                bench.addMIDI(MIDISwitcher2::Music, uint64_t(k / 4), 0xB0, 7, uint8_t(k / 2));
            bench.addMIDI(MIDISwitcher2::Control, uint64_t(k / 4), 0xC0, 0);
        }
        EventOverflow::take();
        bench.runBlocks(1);
        EXPECT_EQ(bench.processingAllocations(), 0u);
        EXPECT_EQ(bench.midiOutput(0).size(), kEventListCapacity);
        EXPECT_GE(EventOverflow::take(), 2 * kEventListCapacity);
        EXPECT_EQ(test::busyPorts(bench, outputs), (std::vector<size_t>{0}));
    }
}

} // namespace tarvik::midi_switchers_test
