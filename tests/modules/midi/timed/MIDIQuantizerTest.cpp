#include "modules/midi/timed/MIDIQuantizer.h"

#include "modules/midi/timed/TimedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace midi_quantizer_test {

using test::ModuleBench;

// At 120 bpm without a source and 48 kHz one quarter note is 24000 samples; a grid position k leaves at the sample of
// its block given by (B - 1) scaling.
constexpr double kQuantRate = 48000;
constexpr uint32_t kQuantBlock = 512;

int64_t sentAt(double quarterNotes)
{
    const double perBlock = kQuantBlock / kQuantRate * 2.0;
    const double blocks = std::floor(quarterNotes / perBlock + 1e-9);
    const double within = (quarterNotes - blocks * perBlock) / perBlock;
    return int64_t(blocks) * kQuantBlock + int64_t((kQuantBlock - 1) * within + 1e-9);
}

uint64_t sampleAt(double quarterNotes)
{
    return uint64_t(std::llround(quarterNotes * 24000.0));
}

TEST(MIDIQuantizer, NextIsTheFirstGridLineStrictlyAfter)
{
    struct Case {
        double x, grid, next;
    } const cases[] = {
        {0.3, 1.0, 1.0}, {2.0, 1.0, 3.0}, {-0.3, 1.0, 0.0}, {-1.0, 1.0, 0.0}, {-1.5, 0.5, -1.0}, {0.0, 0.25, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MIDIQuantizer::next(c.x, c.grid), c.next) << c.x << " " << c.grid;
    EXPECT_EQ(MIDIQuantizer::gridOfChoice(3), 1.0);
    EXPECT_EQ(MIDIQuantizer::gridOfChoice(13), 1.0 / 48.0);
    EXPECT_EQ(MIDIQuantizer::gridOfChoice(14), 0.0);
}

// Grid "1/4": the note-on at 0.3 goes to 1.0 and its note-off at 0.8 keeps
// the length (1.5), or goes to 2.0 with "Quantize Note End"; a note-on on a
// line (2.0) goes to 3.0; a controller goes to the next line while either
// flag is on and stays where it is with both off.
TEST(MIDIQuantizer, MovesMessagesOntoTheGrid)
{
    struct Msg {
        double at;
        uint8_t status, data1, data2;
        double sent;
    };
    struct Case {
        const char* name;
        bool start, end;
        std::vector<Msg> messages;
    } const cases[] = {
        {"defaults", true, false, {{0.3, 0x90, 60, 100, 1.0}, {0.8, 0x80, 60, 0, 1.5}}},
        {"note end", true, true, {{0.3, 0x90, 60, 100, 1.0}, {0.8, 0x80, 60, 0, 2.0}}},
        {"on a line", true, false, {{2.0, 0x90, 60, 100, 3.0}}},
        {"controller, end only", false, true, {{0.3, 0xB0, 7, 1, 1.0}}},
        {"both off", false, false, {{0.3, 0xB0, 7, 1, 0.3}, {0.3, 0x90, 60, 1, 0.3}}},
        // The note-off matches its own channel's note only: the note-off on
        // channel 2 has no open note and goes out at its own position.
        {"channels", true, false, {{0.3, 0x90, 60, 100, 1.0}, {0.5, 0x81, 60, 0, 0.5}, {0.8, 0x80, 60, 0, 1.5}}},
    };
    for (const Case& c : cases) {
        ModuleBench bench{int32_t(kQuantRate), int32_t(kQuantBlock)};
        bench.load(new MIDIQuantizer);
        bench.setParameter(MIDIQuantizer::QuantizeStart, c.start);
        bench.setParameter(MIDIQuantizer::QuantizeEnd, c.end);
        for (const Msg& m : c.messages)
            bench.addMIDI(0, sampleAt(m.at), m.status, m.data1, m.data2);
        bench.runBlocks(200);
        const std::vector<MIDIEvent>& out = bench.midiOutput(0);
        ASSERT_EQ(out.size(), c.messages.size()) << c.name;
        std::vector<std::pair<int64_t, int>> got, want;
        for (size_t i = 0; i < out.size(); ++i) {
            got.push_back({out[i].offset, out[i].status});
            want.push_back({sentAt(c.messages[i].sent), c.messages[i].status});
        }
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first < b.first; });
        EXPECT_EQ(got, want) << c.name;
        EXPECT_EQ(bench.processingAllocations(), 0u) << c.name;
    }
}

// With both flags off a message at offset 511 of a block of 512 leaves in
// that block at 510.
TEST(MIDIQuantizer, UnquantizedMessagesKeepTheirBlock)
{
    ModuleBench bench(48000, 512);
    bench.load(new MIDIQuantizer);
    bench.setParameter(MIDIQuantizer::QuantizeStart, 0);
    bench.addMIDI(0, 511, 0x90, 60, 100);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    EXPECT_EQ(bench.midiOutput(0)[0].offset, 510);
}

// The basic variant reads its grid from the signal; 0 or below means one
// quarter note.
TEST(MIDIQuantizer, BasicGridFromTheSignal)
{
    struct Case {
        float grid;
        double sent;
    } const cases[] = {{0.5f, 0.5}, {0.0f, 1.0}, {-3.0f, 1.0}};
    for (const Case& c : cases) {
        ModuleBench bench{int32_t(kQuantRate), int32_t(kQuantBlock)};
        MIDIQuantizer& q = bench.load(new MIDIQuantizer(true));
        EXPECT_EQ(q.getParameter(MIDIQuantizer::QuantizeTo), nullptr);
        bench.setInputConstant(0, c.grid);
        bench.addMIDI(0, sampleAt(0.3), 0x90, 60, 100);
        bench.runBlocks(120);
        ASSERT_EQ(bench.midiOutput(0).size(), 1u) << c.grid;
        EXPECT_EQ(bench.midiOutput(0)[0].offset, sentAt(c.sent)) << c.grid;
    }
}

// A transport that jumps past due messages sends them at the start of the
// jumping block instead of keeping them: the note-off is not lost and the
// store empties.
TEST(MIDIQuantizer, MessagesTheTransportJumpsOverGoOutAtOnce)
{
    ModuleBench bench(48000, 512);
    MIDIQuantizer& quantizer = bench.load(new MIDIQuantizer);
    test::TestTransport transport(quantizer);
    transport.set(120, true, 0.0);
    bench.addMIDI(0, 0, 0x90, 60, 100); // due 1.0
    bench.runBlocks(1);
    transport.set(120, true, 8.0, true);
    bench.addMIDI(0, 512 + 10, 0x80, 60, 0);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    EXPECT_EQ(bench.midiOutput(0)[0].offset, 512);
    EXPECT_EQ(bench.midiOutput(0)[0].status, 0x90);
    EXPECT_EQ(quantizer.pendingCount(), 1u);
    // Standing, the transport leaves the position running on by itself.
    transport.set(120, false, 8.0);
    bench.runBlocks(60);
    EXPECT_EQ(test::soundingNotes(bench.midiOutput(0)), 0);
    EXPECT_EQ(quantizer.pendingCount(), 0u);
}

} // namespace midi_quantizer_test
} // namespace tarvik
