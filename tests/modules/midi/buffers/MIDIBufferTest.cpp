#include "modules/midi/buffers/MIDIBuffer.h"
#include "modules/midi/buffers/MIDISyncedBuffer.h"

#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace tarvik {
namespace midi_buffer_test {

using test::MessageRows;
using test::ModuleBench;

constexpr int kLoopRate = 48000;
// 100 ms at 48 kHz: a loop of 4800 samples, 18.75 blocks of 256.
constexpr int kLoopSamples = 4800;

MIDIBuffer& loadLoop(ModuleBench& bench, MIDIBuffer::Mode mode)
{
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    bench.setParameter(MIDIBuffer::BufferLength, 100);
    bench.setParameter(MIDIBuffer::BufferMode, mode);
    return buffer;
}

TEST(MIDIBuffer, LoopPointsFollowLengthRateAndEitherOrderOfInAndOut)
{
    struct Case {
        int rate;
        double ms, in, out;
        uint64_t capacity, start, end;
    } const cases[] = {
        {48000, 2000, 25, 75, 96000, 24000, 72000},
        {48000, 2000, 80, 20, 96000, 19200, 76800},
        {44100, 2000, 0, 100, 88200, 0, 88200},
        {44100, 2500, 0, 100, 110250, 0, 110250},
    };
    for (const Case& c : cases) {
        ModuleBench bench(c.rate, 256);
        MIDIBuffer& buffer = bench.load(new MIDIBuffer);
        bench.setParameter(MIDIBuffer::BufferLength, c.ms);
        bench.setParameter(MIDIBuffer::LoopIn, c.in);
        bench.setParameter(MIDIBuffer::LoopOut, c.out);
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.ms << " ms at " << c.rate;
        EXPECT_EQ(buffer.loopStart(), c.start) << c.in << " / " << c.out;
        EXPECT_EQ(buffer.loopEnd(), c.end) << c.in << " / " << c.out;
    }
    // New settings rescale the loop, not the recording.
    ModuleBench bench(44100, 256);
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    bench.changeSettings(48000, 256);
    EXPECT_EQ(buffer.loopEnd(), 96000u);
}

// Capture passes each message through once and hears it again from the
// loop one loop length later on every pass, also a message that arrives
// exactly at the loop end (it wraps to the loop start). A note held at the
// wrap ends on its own channel where the loop restarts; the replayed
// records keep every field.
TEST(MIDIBuffer, CaptureLoopsEachMessageOncePerPassAndEndsHeldNotesOnTheirChannel)
{
    ModuleBench bench(kLoopRate, 256);
    loadLoop(bench, MIDIBuffer::Capture);
    MIDIEvent tagged;
    tagged.status = 0xB3;
    tagged.data1 = 7;
    tagged.data2 = 2;
    tagged.data3 = 9;
    tagged.hostTime = 5;
    tagged.cents = 12.5f;
    tagged.passThrough64 = 77;
    tagged.passThrough32 = 78;
    bench.addMIDI(0, 100, 0x95, 60, 100);
    bench.addMIDI(0, 200, 0x85, 60, 0);
    bench.addMIDI(0, 4700, 0x95, 62, 90);
    bench.addMIDI(0, kLoopSamples, 0xB3, 7, 1);
    bench.addMIDI(0, kLoopSamples + 1, tagged);
    bench.runBlocks(57); // three passes and a little

    const MessageRows expected = {
        {100, 0x95, 60, 100}, {200, 0x85, 60, 0}, {4700, 0x95, 62, 90}, {4800, 0xB3, 7, 1}, {4801, 0xB3, 7, 2},
        {4900, 0x95, 60, 100}, {5000, 0x85, 60, 0}, {9500, 0x95, 62, 90}, {9600, 0x95, 62, 0}, {9600, 0xB3, 7, 1},
        {9601, 0xB3, 7, 2}, {9700, 0x95, 60, 100}, {9800, 0x85, 60, 0}, {14300, 0x95, 62, 90},
        {14400, 0x95, 62, 0}, {14400, 0xB3, 7, 1}, {14401, 0xB3, 7, 2}, {14500, 0x95, 60, 100},
    };
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), expected);
    for (const MIDIEvent& e : bench.midiOutput(0)) {
        if (e.status == 0xB3 && e.data2 == 2) {
            EXPECT_EQ(e.data3, 9);
            EXPECT_EQ(e.hostTime, 5u);
            EXPECT_EQ(e.cents, 12.5f);
            EXPECT_EQ(e.passThrough64, 77u);
            EXPECT_EQ(e.passThrough32, 78u);
        }
    }
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// A loop recorded at Speed 1 and played at Speed 2 runs twice as fast; a
// Speed too small to move the position plays nothing but still records.
TEST(MIDIBuffer, SpeedScalesThePlaybackAndATinySpeedOnlyRecords)
{
    ModuleBench bench(kLoopRate, 256);
    MIDIBuffer& buffer = loadLoop(bench, MIDIBuffer::Capture);
    bench.addMIDI(0, 1000, 0x90, 64, 80);
    bench.runBlocks(19);
    bench.clearOutputs();
    bench.setParameter(MIDIBuffer::Speed, 2);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Playback);
    bench.runBlocks(4); // spans [0,512) [512,1024) ...
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{19 * 256 + 256 + 244, 0x90, 64, 80}}));

    ModuleBench slow(kLoopRate, 256);
    MIDIBuffer& still = loadLoop(slow, MIDIBuffer::Capture);
    slow.setParameter(MIDIBuffer::Speed, 0.001);
    slow.addMIDI(0, 10, 0x90, 64, 80);
    slow.runBlocks(30);
    EXPECT_EQ(test::messageRows(slow.midiOutput(0)), (MessageRows{{10, 0x90, 64, 80}}));
    EXPECT_EQ(still.playPosition(), 0u);
    EXPECT_EQ(still.storedEvents(), 1u);
    EXPECT_EQ(buffer.storedEvents(), 1u);
}

// "Clear Buffer" during playback ends the sounding notes at offset 0 of the
// next block, empties the store and reads false again after the idle pass.
TEST(MIDIBuffer, ClearEndsSoundingNotesAndEmptiesTheStore)
{
    ModuleBench bench(kLoopRate, 256);
    MIDIBuffer& buffer = loadLoop(bench, MIDIBuffer::Capture);
    bench.addMIDI(0, 10, 0x92, 50, 90);
    bench.runBlocks(19);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Playback);
    bench.runBlocks(1);
    bench.clearOutputs();
    bench.setParameter(MIDIBuffer::ClearBuffer, 1);
    bench.runBlocks(20);
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{20 * 256, 0x92, 50, 0}}));
    EXPECT_EQ(buffer.storedEvents(), 0u);
    EXPECT_EQ(bench.parameter(MIDIBuffer::ClearBuffer), 1.0);
    bench.runIdle();
    EXPECT_EQ(bench.parameter(MIDIBuffer::ClearBuffer), 0.0);
}

// The buffer as an export holds it: its lock taken from outside.
class LockedBuffer : public MIDIBuffer {
public:
    MutexOLD& lock() { return bufferLock_; }
};

// A block that meets the lock busy (an export copying the store) is
// skipped: its input is neither passed nor recorded, nothing is played, the
// position stays and a pending clear waits for a later block.
TEST(MIDIBuffer, ABusyLockSkipsTheBlock)
{
    ModuleBench bench(kLoopRate, 256);
    auto& buffer = bench.load(new LockedBuffer);
    bench.setParameter(MIDIBuffer::BufferLength, 100);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Capture);
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.runBlocks(1);
    ASSERT_TRUE(buffer.lock().tryLock());
    bench.setParameter(MIDIBuffer::ClearBuffer, 1);
    bench.addMIDI(0, 300, 0x90, 62, 100);
    bench.runBlocks(1);
    EXPECT_EQ(buffer.playPosition(), 256u);
    buffer.lock().unlock();
    EXPECT_EQ(buffer.storedEvents(), 1u);
    bench.runBlocks(1);
    EXPECT_EQ(buffer.storedEvents(), 0u);
    EXPECT_EQ(buffer.playPosition(), 512u);
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{10, 0x90, 60, 100}}));
}

// Mode Bypass passes everything and plays nothing; Playback plays the loop
// but not its input.
TEST(MIDIBuffer, BypassPassesAndPlaybackOnlyPlays)
{
    ModuleBench bench(kLoopRate, 256);
    loadLoop(bench, MIDIBuffer::Capture);
    bench.addMIDI(0, 50, 0x90, 40, 1);
    bench.runBlocks(19);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Bypass);
    bench.clearOutputs();
    bench.addMIDI(0, 19 * 256 + 7, 0x90, 41, 1);
    bench.runBlocks(19);
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{19 * 256 + 7, 0x90, 41, 1}}));

    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Playback);
    bench.clearOutputs();
    bench.addMIDI(0, 38 * 256 + 9, 0x90, 42, 1);
    bench.runBlocks(1);
    EXPECT_EQ(test::messageRows(bench.midiOutput(0)), (MessageRows{{38 * 256 + 50, 0x90, 40, 1}}));
}

// The store never grows while processing: once full it refuses further
// events and the user hears of it once, until a clear.
TEST(MIDIBuffer, AFullStoreRefusesEventsAndIsReportedOnce)
{
    test::LogCapture quiet;
    ModuleBench bench(kLoopRate, 256);
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    bench.setParameter(MIDIBuffer::BufferLength, 10000);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Capture);
    const size_t count = MIDIBuffer::kStoreCapacity + 300;
    for (size_t i = 0; i < count; ++i)
        bench.addMIDI(0, i, 0xB0, 1, static_cast<uint8_t>(i & 0x7F));
    bench.runBlocks(count / 256 + 1);
    EXPECT_EQ(buffer.storedEvents(), MIDIBuffer::kStoreCapacity);
    EXPECT_EQ(bench.midiOutput(0).size(), count);
    bench.runIdle();
    bench.runIdle();
    EXPECT_EQ(test::errorMessages(bench), 1u);
}

// Seeded random streams, modes, loops, speeds and transport changes through
// both loop recorders: processing never allocates, the output stays in time
// order, and after a clear nothing that playback started is left sounding.
TEST(MIDIBuffer, RandomStreamsThroughBothFormsStayWellFormed)
{
    std::mt19937 random(59);
    for (int round = 0; round < 8; ++round) {
        const bool synced = round % 2 == 1;
        ModuleBench bench(kLoopRate, 128);
        MIDILoopBuffer* module = synced ? static_cast<MIDILoopBuffer*>(new MIDISyncedBuffer) : new MIDIBuffer;
        bench.load(module);
        std::unique_ptr<test::FollowedTransport> transport;
        if (synced)
            transport = std::make_unique<test::FollowedTransport>(*module);
        bench.setParameter(MIDIBuffer::BufferLength, synced ? 1 + random() % 4 : 20 + random() % 200);
        bench.setParameter(MIDIBuffer::LoopIn, random() % 100);
        bench.setParameter(MIDIBuffer::LoopOut, random() % 100);
        for (int step = 0; step < 40; ++step) {
            bench.setParameter(MIDIBuffer::BufferMode, random() % 3);
            if (synced)
                transport->set(40.0 + random() % 200, random() % 5 != 0);
            else
                bench.setParameter(MIDIBuffer::Speed, 0.25 * (1 + random() % 12));
            for (int i = 0; i < 6; ++i) {
                const uint64_t at = bench.position() + random() % 1280;
                const uint8_t status = static_cast<uint8_t>(0x80 + (random() % 0x70));
                bench.addMIDI(0, at, status, random() % 128, random() % 128);
            }
            bench.runBlocks(10);
        }
        // Only playback from here: whatever it starts, the clear ends.
        if (synced)
            transport->set(120, true);
        bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Playback);
        bench.clearOutputs();
        bench.runBlocks(40);
        bench.setParameter(MIDIBuffer::ClearBuffer, 1);
        bench.runBlocks(2);
        EXPECT_EQ(bench.processingAllocations(), 0u) << round;
        int64_t previous = 0;
        std::vector<int> sounding(16 * 128, 0);
        for (const MIDIEvent& e : bench.midiOutput(0)) {
            EXPECT_GE(e.offset, previous) << round;
            previous = e.offset;
            const int slot = (e.status & 0x0F) * 128 + (e.data1 & 0x7F);
            if ((e.status & 0xF0) == 0x90 && (e.data2 & 0x7F) != 0)
                sounding[slot] = 1;
            else if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90)
                sounding[slot] = 0;
        }
        EXPECT_EQ(std::count(sounding.begin(), sounding.end(), 1), 0) << round;
    }
}

} // namespace midi_buffer_test
} // namespace tarvik
