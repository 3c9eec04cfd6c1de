#include "modules/midi/buffers/MIDISyncedBuffer.h"

#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvik {
namespace midi_synced_buffer_test {

using test::MessageRows;
using test::ModuleBench;

using Transport = test::FollowedTransport;

TEST(MIDISyncedBuffer, LoopInQuarterNotes)
{
    ModuleBench bench(48000, 512);
    MIDISyncedBuffer& buffer = bench.load(new MIDISyncedBuffer);
    bench.setParameter(MIDISyncedBuffer::LoopIn, 75);
    bench.setParameter(MIDISyncedBuffer::LoopOut, 25);
    EXPECT_EQ(buffer.loopStart(), 2.0);
    EXPECT_EQ(buffer.loopEnd(), 6.0);
    EXPECT_TRUE(buffer.hasFlags(Nodlet::FlagSyncable));
}

// 112.5 bpm at 48 kHz in blocks of 512 lasts 0.02 quarter notes a block: a
// message at offset 256 of the block whose span starts at 1.0 lies at 1.01.
TEST(MIDISyncedBuffer, BlocksAdvanceByTheirQuarterNotesAtTheSourceTempo)
{
    ModuleBench bench(48000, 512);
    MIDISyncedBuffer& buffer = bench.load(new MIDISyncedBuffer);
    Transport transport(buffer);
    transport.set(112.5, true);
    bench.setParameter(MIDISyncedBuffer::BufferMode, MIDISyncedBuffer::Capture);
    bench.runBlocks(50);
    EXPECT_NEAR(buffer.playPosition(), 1.0, 1e-9);
    bench.addMIDI(0, 50 * 512 + 256, 0x90, 60, 100);
    bench.runBlocks(1);
    const SMFWriter::EventList recorded = buffer.recording();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NEAR(recorded.begin()->first, 1.01, 1e-9);
}

// One loop of a quarter note lasts half a second at 120 bpm (also without a
// source) and a whole second at 60: the recorded message comes back that
// much later.
TEST(MIDISyncedBuffer, TheLoopLastsAsLongAsTheTempoMakesIt)
{
    struct Case {
        double tempo; // 0: no source
        uint64_t replay;
    } const cases[] = {{120, 24000}, {60, 48000}, {0, 24000}};
    for (const Case& c : cases) {
        ModuleBench bench(48000, 512);
        MIDISyncedBuffer& buffer = bench.load(new MIDISyncedBuffer);
        std::unique_ptr<Transport> transport;
        if (c.tempo > 0) {
            transport = std::make_unique<Transport>(buffer);
            transport->set(c.tempo, true);
        }
        bench.setParameter(MIDISyncedBuffer::BufferLength, 1);
        bench.setParameter(MIDISyncedBuffer::BufferMode, MIDISyncedBuffer::Capture);
        bench.addMIDI(0, 0, 0xB0, 7, 100);
        bench.runBlocks(100);
        const std::vector<MIDIEvent>& out = bench.midiOutput(0);
        ASSERT_EQ(out.size(), 2u + (c.replay < 26000 ? 1u : 0u)) << c.tempo;
        EXPECT_LE(std::abs(out[1].offset - static_cast<int64_t>(c.replay)), 1) << c.tempo;
    }
}

// A stopped transport ends the notes playback started, on their channel, at
// offset 0 of its first block, and then silences the module, in Bypass too;
// playing again starts the loop over.
TEST(MIDISyncedBuffer, AStoppedTransportClosesOnceAndSilencesEveryMode)
{
    ModuleBench bench(48000, 512);
    MIDISyncedBuffer& buffer = bench.load(new MIDISyncedBuffer);
    Transport transport(buffer);
    transport.set(112.5, true);
    bench.setParameter(MIDISyncedBuffer::BufferLength, 1);
    bench.setParameter(MIDISyncedBuffer::BufferMode, MIDISyncedBuffer::Capture);
    bench.addMIDI(0, 5 * 512, 0x93, 60, 100);
    bench.runBlocks(56); // the note comes back in block 55
    bench.clearOutputs();
    transport.set(112.5, false);
    bench.runBlocks(1);
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{56 * 512, 0x93, 60, 0}}));
    bench.clearOutputs();
    bench.setParameter(MIDISyncedBuffer::BufferMode, MIDISyncedBuffer::Bypass);
    bench.addMIDI(0, 58 * 512 + 3, 0x90, 61, 1); // blocks 57..59
    bench.runBlocks(3);
    EXPECT_TRUE(bench.midiOutput(0).empty());

    bench.setParameter(MIDISyncedBuffer::BufferMode, MIDISyncedBuffer::Playback);
    transport.set(112.5, true);
    bench.runBlocks(6);
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{65 * 512, 0x93, 60, 100}}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// The file holds the quarter-note positions as they are, at 120 bpm
// whatever the tempo was: a message at 3.5 quarter notes lies at tick 3360.
TEST(MIDISyncedBuffer, SavedPositionsAreQuarterNotesAt960Ticks)
{
    test::ScratchFolder folder;
    test::FreshPool pool;
    ModuleBench bench(48000, 512);
    MIDISyncedBuffer& buffer = bench.load(new MIDISyncedBuffer);
    Transport transport(buffer);
    transport.set(112.5, true);
    bench.setParameter(MIDISyncedBuffer::BufferMode, MIDISyncedBuffer::Capture);
    bench.addMIDI(0, 175 * 512, 0x91, 67, 80);
    bench.addMIDI(0, 176 * 512, 0x81, 67, 0);
    bench.runBlocks(180);
    const std::string path = folder / "synced.mid";
    test::setText(buffer, MIDISyncedBuffer::File, path);
    bench.setParameter(MIDISyncedBuffer::Save, 1);
    bench.runIdle();
    EXPECT_EQ(test::midicsvNotes(path),
              (std::vector<test::CsvNote>{{3360, "Note_on_c", 1, 67, 80}, {3379, "Note_off_c", 1, 67, 0}}));
}

} // namespace midi_synced_buffer_test
} // namespace tarvik
