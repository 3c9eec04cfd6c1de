#include "modules/midi/filters/MIDINoteDynamicFilter.h"

#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::dynamic_filter_test {

using test::MIDICase;
using test::makeModule;
using DF = MIDINoteDynamicFilter;
using Sent = std::vector<std::vector<int>>;

// Playing into the filter: the preferred held note on "Filtered note", the
// others on "Other notes", every move a release on one output and a
// note-on on the other.
TEST(DynamicNoteFilter, SinglesOutThePreferredNote)
{
    const std::vector<MIDICase> cases = {
        {"lowest: 60, 64, 55, release 55", makeModule<DF>(), {},
         {{1, 0x90, 60, 100}, {2, 0x90, 64, 100}, {3, 0x90, 55, 100}, {4, 0x80, 55, 0}},
         {{{1, 0x90, 60, 100}, {3, 0x90, 60, 0}, {3, 0x90, 55, 100}, {4, 0x90, 55, 0}, {4, 0x90, 60, 100}},
          {{2, 0x90, 64, 100}, {3, 0x90, 60, 100}, {4, 0x90, 60, 0}}}},
        {"highest chord; an other note's release passes", makeModule<DF>(), {{DF::FilterMode, DF::HighestNote}},
         {{1, 0x90, 60, 90}, {2, 0x90, 64, 90}, {3, 0x90, 67, 90}, {4, 0x80, 60, 10}},
         {{{1, 0x90, 60, 90}, {2, 0x90, 60, 0}, {2, 0x90, 64, 90}, {3, 0x90, 64, 0}, {3, 0x90, 67, 90}},
          {{2, 0x90, 60, 90}, {3, 0x90, 64, 90}, {4, 0x80, 60, 10}}}},
        {"equal velocity joins the others; loudest", makeModule<DF>(), {{DF::FilterMode, DF::LoudestNote}},
         {{1, 0x90, 60, 80}, {2, 0x90, 64, 80}, {3, 0x90, 67, 80}},
         {{{1, 0x90, 60, 80}}, {{2, 0x90, 64, 80}, {3, 0x90, 67, 80}}}},
        {"quietest", makeModule<DF>(), {{DF::FilterMode, DF::QuietestNote}},
         {{1, 0x90, 60, 80}, {2, 0x90, 64, 30}},
         {{{1, 0x90, 60, 80}, {2, 0x90, 60, 0}, {2, 0x90, 64, 30}}, {{2, 0x90, 60, 80}}}},
        {"same number on another channel: an other note", makeModule<DF>(), {},
         {{1, 0x90, 60, 100}, {2, 0x93, 60, 100}, {3, 0x83, 60, 0}, {4, 0x80, 60, 0}},
         {{{1, 0x90, 60, 100}, {4, 0x90, 60, 0}}, {{2, 0x93, 60, 100}, {3, 0x83, 60, 0}}}},
        {"unknown note-off and other kinds", makeModule<DF>(), {},
         {{1, 0x80, 70, 5}, {2, 0xB0, 1, 1}, {3, 0xC0, 1, 0}, {4, 0xE0, 0, 64}, {5, 0xF8, 0, 0}},
         {{}, {{1, 0x80, 70, 5}}}},
    };
    for (const MIDICase& c : cases)
        test::runMIDICase(c);
}

struct ModeChange {
    const char* what;
    Sent held;  // notes played in the first block
    int mode;
    Sent filtered, others;  // what the next block sends
};

// A mode change moves notes at offset 0 of the next block, only when the
// new mode prefers another held note; a lone note keeps sounding.
TEST(DynamicNoteFilter, ModeChangeBringsTheNewBestForward)
{
    const std::vector<ModeChange> changes = {
        {"lowest -> highest, 60 filtered, 64 and 67 held", {{1, 0x90, 60, 100}, {2, 0x90, 64, 100}, {3, 0x90, 67, 100}},
         DF::HighestNote, {{64, 0x90, 60, 0}, {64, 0x90, 67, 100}}, {{64, 0x90, 67, 0}, {64, 0x90, 60, 100}}},
        {"one note held stays", {{1, 0x90, 60, 100}}, DF::HighestNote, {}, {}},
        {"the filtered note is still the best", {{1, 0x90, 60, 100}, {2, 0x90, 64, 10}}, DF::LoudestNote, {}, {}},
    };
    for (const ModeChange& m : changes) {
        SCOPED_TRACE(m.what);
        test::ModuleBench bench(48000, 64);
        auto& filter = bench.load(new DF);
        for (const auto& e : m.held)
            bench.addMIDI(0, uint64_t(e[0]), uint8_t(e[1]), uint8_t(e[2]), uint8_t(e[3]));
        bench.runBlocks(1);
        bench.clearOutputs();
        bench.setParameter(DF::FilterMode, m.mode);
        bench.runBlocks(1);
        EXPECT_EQ(test::sentOn(bench, 0), m.filtered);
        EXPECT_EQ(test::sentOn(bench, 1), m.others);
        EXPECT_TRUE(filter.hasFilteredNote());
    }

    // After the lone note stayed, its own note-off still ends it on "Filtered note".
    test::ModuleBench bench(48000, 64);
    bench.load(new DF);
    bench.addMIDI(0, 1, 0x92, 60, 100);
    bench.runBlocks(1);
    bench.setParameter(DF::FilterMode, DF::LoudestNote);
    bench.addMIDI(0, 70, 0x82, 60, 0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0x92, 60, 100}, {70, 0x92, 60, 0}}));
    EXPECT_TRUE(bench.midiOutput(1).empty());
}

// Many notes held at once are all kept and all come back, without
// allocating while processing.
TEST(DynamicNoteFilter, HoldsManyNotesWithoutAllocating)
{
    test::ModuleBench bench(48000, 64);
    auto& filter = bench.load(new DF);
    // Spread out so that no output block outgrows what the bench reserves.
    const int notes = 16 * 100;
    for (int k = 0; k < notes; ++k)
        bench.addMIDI(0, uint64_t(k * 8), uint8_t(0x90 | (k % 16)), uint8_t(k / 16 + 10), 100);
    bench.runBlocks(size_t(notes * 8 / 64));
    EXPECT_EQ(filter.otherNotes(), size_t(notes - 1));
    for (int k = 0; k < notes; ++k)
        bench.addMIDI(0, uint64_t(notes * 8 + k * 8), uint8_t(0x80 | (k % 16)), uint8_t(k / 16 + 10), 0);
    bench.runBlocks(size_t(notes * 8 / 64));
    EXPECT_EQ(filter.otherNotes(), 0u);
    EXPECT_FALSE(filter.hasFilteredNote());
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace tarvik::dynamic_filter_test
