#include "modules/midi/utilities/MIDIDataSplitters.h"
#include "modules/midi/utilities/MIDISplitter.h"

#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::midi_splitters_test {

using Sent = std::vector<std::vector<int>>;

// Channel mode: channel messages by their channel, unchanged; a system
// message (a clock) to every output.
TEST(MIDISplitter, ChannelModeRoutesByChannel)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDISplitter);
    bench.addMIDI(0, 1, 0x93, 60, 100);
    bench.addMIDI(0, 2, 0xF8, 0, 0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 3), (Sent{{1, 0x93, 60, 100}, {2, 0xF8, 0, 0}}));
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(bench.midiOutput(k).back().status, 0xF8) << k;
}

// Program mode: programs 0..15 switch (closing on the old output at the
// program's offset), 16 and above pass like any message.
TEST(MIDISplitter, ProgramModeSwitchesOnLowPrograms)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDISplitter);
    bench.setParameter(MIDISplitter::SplitBy, MIDISplitter::ByProgram);
    bench.setParameter(MIDISplitter::CloseSustain, 1);
    bench.addMIDI(0, 1, 0x90, 60, 100);
    bench.addMIDI(0, 2, 0xB2, 64, 100);
    bench.addMIDI(0, 3, 0xC1, 16, 0);
    bench.addMIDI(0, 4, 0xC1, 15, 0);
    bench.addMIDI(0, 5, 0x90, 61, 100);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0x90, 60, 100},
                                            {2, 0xB2, 64, 100},
                                            {3, 0xC1, 16, 0},
                                            {4, 0xB1, 123, 0},
                                            {4, 0xB1, 120, 0},
                                            {4, 0x90, 60, 0},
                                            {4, 0xB2, 64, 0}}));
    EXPECT_EQ(test::sentOn(bench, 15), (Sent{{5, 0x90, 61, 100}}));
}

// Note mode: each new note takes the lowest free output on that output's
// channel and its note-off follows it; other channel messages go to every
// output; a 17th note and its note-off are dropped.
TEST(MIDISplitter, NoteModeGivesEachNoteAnOutput)
{
    test::ModuleBench bench(48000, 256);
    bench.load(new MIDISplitter);
    bench.setParameter(MIDISplitter::SplitBy, MIDISplitter::ByNote);
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.addMIDI(0, 1, 0x90, 64, 100);
    bench.addMIDI(0, 2, 0x90, 67, 100);
    bench.addMIDI(0, 3, 0x80, 64, 0);
    bench.addMIDI(0, 4, 0x90, 72, 100);
    bench.addMIDI(0, 5, 0x95, 60, 50);  // sounding note, other channel: same output
    bench.addMIDI(0, 6, 0xE9, 0, 64);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{0, 0x90, 60, 100}, {5, 0x90, 60, 50}, {6, 0xE0, 0, 64}}));
    EXPECT_EQ(test::sentOn(bench, 1), (Sent{{1, 0x91, 64, 100}, {3, 0x81, 64, 0}, {4, 0x91, 72, 100}, {6, 0xE1, 0, 64}}));
    EXPECT_EQ(test::sentOn(bench, 2), (Sent{{2, 0x92, 67, 100}, {6, 0xE2, 0, 64}}));
    EXPECT_EQ(test::sentOn(bench, 15), (Sent{{6, 0xEF, 0, 64}}));

    bench.clearOutputs();
    for (int k = 0; k < 13; ++k)
        bench.addMIDI(0, 256 + uint64_t(k), 0x90, uint8_t(80 + k), 100);
    bench.addMIDI(0, 256 + 20, 0x90, 100, 100);  // the 17th
    bench.addMIDI(0, 256 + 21, 0x80, 100, 0);
    bench.runBlocks(1);
    for (size_t k = 0; k < 16; ++k)
        for (const MIDIEvent& e : bench.midiOutput(k))
            EXPECT_NE(e.data1, 100) << "output " << k;
}

// A start ends what note mode left sounding: note-offs at offset 0 of the
// first block, followed by that block's own input.
TEST(MIDISplitter, StartEndsNotesThenPlaysTheFirstBlock)
{
    test::ModuleBench bench(48000, 64);
    auto& splitter = bench.load(new MIDISplitter);
    bench.setParameter(MIDISplitter::SplitBy, MIDISplitter::ByNote);
    bench.addMIDI(0, 1, 0x90, 60, 100);
    bench.addMIDI(0, 2, 0x90, 62, 100);
    bench.runBlocks(1);
    splitter.stop();
    splitter.start();
    bench.clearOutputs();
    bench.addMIDI(0, 64 + 9, 0x90, 70, 100);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{64, 0x80, 60, 0}, {73, 0x90, 70, 100}}));
    EXPECT_EQ(test::sentOn(bench, 1), (Sent{{64, 0x81, 62, 0}}));
}

// The note and CC splitters send each kept message, whole, to the output
// of its first data byte and drop everything else; outputs are named by
// note or controller.
TEST(MIDIDataSplitters, SplitByFirstDataByte)
{
    struct Case {
        const char* what;
        Nodlet* module;
        std::vector<std::vector<int>> in;  // status, data1, data2
        std::vector<size_t> busy;
        const char* name60;
    };
    const std::vector<Case> cases = {
        {"notes", new MIDINoteSplitter, {{0x99, 60, 100}, {0x99, 60, 0}, {0x89, 61, 0}, {0xA0, 60, 9}, {0xB0, 60, 1}},
         {60, 61}, "C5 Note: 60"},
        {"controllers", new MIDICCSplitter, {{0xB3, 64, 127}, {0xBF, 1, 0}, {0xE0, 64, 0}, {0xC0, 64, 0}, {0xF8, 64, 0}},
         {1, 64}, " CC# 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);
        bench.load(c.module);
        for (size_t i = 0; i < c.in.size(); ++i)
            bench.addMIDI(0, i, uint8_t(c.in[i][0]), uint8_t(c.in[i][1]), uint8_t(c.in[i][2]));
        bench.runBlocks(1);
        EXPECT_EQ(test::busyPorts(bench, 128), c.busy);
        EXPECT_EQ(c.module->getConnectors(Nodlet::Outputs).at(60).name, c.name60);
    }
    test::ModuleBench notes(48000, 64);
    notes.load(new MIDINoteSplitter);
    notes.addMIDI(0, 3, 0x99, 60, 100);
    notes.addMIDI(0, 4, 0x99, 60, 0);
    notes.runBlocks(1);
    EXPECT_EQ(test::sentOn(notes, 60), (Sent{{3, 0x99, 60, 100}, {4, 0x99, 60, 0}}));
}

} // namespace tarvik::midi_splitters_test
