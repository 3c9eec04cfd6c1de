#include "modules/transport/SyncToMIDI.h"

#include "util/SyncInfo.h"
#include "modules/transport/TransportTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace tarvik::sync_to_midi_test {

using transport_test::RecordSource;

struct Sent {
    int status;
    int data1;
    int data2;
    int offset;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << std::hex << "{0x" << s.status << " " << std::dec << s.data1 << " " << s.data2 << " @" << s.offset
              << "}";
}

class ClockOut : public ::testing::Test {
protected:
    void make(int32_t rate, int32_t block)
    {
        bench = std::make_unique<test::ModuleBench>(rate, block);
        midi = &bench->load(new SyncToMIDI());
        transport_test::follow(source, *midi);
        source.connectListeners();
        info.playing = 0;
        info.tempo = 120;
    }
    void SetUp() override { make(44100, 512); }
    void TearDown() override { midi->setSyncSource(nullptr); }
    double blockLength() const { return bench->dsp().bufferDuration * info.tempo / 60.0; }
    // One block at the record as it stands; what it sent, offsets within it.
    std::vector<Sent> block()
    {
        bench->clearOutputs();
        const uint64_t start = bench->position();
        bench->runBlocks(1);
        std::vector<Sent> sent;
        for (const MIDIEvent& e : bench->midiOutput(0))
            sent.push_back({e.status, e.data1, e.data2, int(e.offset - start)});
        info.changed = 0;
        return sent;
    }
    // The source plays on by one block.
    void advance() { info.ppqPos += blockLength(); }

    RecordSource source;
    SyncInfo& info = source.getSourceSyncInfo();
    std::unique_ptr<test::ModuleBench> bench;
    SyncToMIDI* midi = nullptr;
};

TEST_F(ClockOut, StartSendsAClockThenClocksFallOnTheirSamples)
{
    info.playing = 1;
    info.changed = 1;
    EXPECT_EQ(block(), (std::vector<Sent>{{0xFA, 0, 0, 0}, {0xF8, 0, 0, 0}}));
    advance();
    // 0.0232 quarter notes per block: the clock at 1/24 lies in the second.
    const double frac = (1.0 / 24 - info.ppqPos) / blockLength();
    EXPECT_EQ(block(), (std::vector<Sent>{{0xF8, 0, 0, int(511 * frac)}}));
    advance();
    EXPECT_TRUE(block().empty());

    info.playing = 0;
    info.changed = 1;
    EXPECT_EQ(block(), (std::vector<Sent>{{0xFC, 0, 0, 0}}));
    EXPECT_TRUE(block().empty());
    EXPECT_EQ(bench->processingAllocations(), 0u);
}

TEST_F(ClockOut, FirstBlocksOfANewModule)
{
    // Stopped source: one Stop, then nothing.
    EXPECT_EQ(block(), (std::vector<Sent>{{0xFC, 0, 0, 0}}));
    EXPECT_TRUE(block().empty());

    // Playing at 10.0 when first seen playing: Continue, the song position,
    // then the clock that lies on the block's start.
    make(44100, 512);
    info.playing = 1;
    info.ppqPos = 10.0;
    EXPECT_EQ(block(), (std::vector<Sent>{{0xFB, 0, 0, 0}, {0xF2, 40, 0, 0}, {0xF8, 0, 0, 0}}));
}

TEST_F(ClockOut, JumpsSendTheSongPosition)
{
    info.playing = 1;
    info.ppqPos = 8.0;
    block();
    advance();
    block();

    struct Case {
        double to;
        bool stopStart;
        std::vector<Sent> head;  // before the block's clocks
    };
    const std::vector<Case> cases = {
        {4.0, false, {{0xF2, 16, 0, 0}}},
        {2.0, true, {{0xFC, 0, 0, 0}, {0xF2, 8, 0, 0}, {0xFA, 0, 0, 0}}},
        // 16384 sixteenth notes and more keep seven bits a byte.
        {4096.25, false, {{0xF2, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        bench->setParameter(SyncToMIDI::ParamStopStartOnSongPosition, c.stopStart ? 1 : 0);
        info.ppqPos = c.to;
        std::vector<Sent> sent = block();
        sent.resize(std::min(sent.size(), c.head.size()));
        EXPECT_EQ(sent, c.head) << c.to;
        advance();
        block();
    }

    // A tempo drop of more than 1 % between two blocks looks like a jump;
    // half a percent does not.
    advance();
    info.tempo = 120 * 0.995;
    for (const Sent& s : block())
        EXPECT_EQ(s.status, 0xF8);
    advance();
    info.tempo = 118;
    const int v = int(info.ppqPos * 4);
    EXPECT_EQ(block().at(0), (Sent{0xF2, v & 0x7F, (v >> 7) & 0x7F, 0}));
}

TEST_F(ClockOut, AClockOnABlockStartIsSentOnceAtOffsetZero)
{
    // 234.375 bpm at 48 kHz and 512 samples: each block is exactly 1/24 of
    // a quarter note long, so every clock lies on a block's start.
    make(48000, 512);
    info.playing = 1;
    info.changed = 1;
    info.tempo = 234.375;
    block();
    for (int k = 1; k <= 48; ++k) {
        info.ppqPos = k / 24.0;
        EXPECT_EQ(block(), (std::vector<Sent>{{0xF8, 0, 0, 0}})) << k;
    }
}

TEST_F(ClockOut, SixtySecondsAt137BeatsPerMinute)
{
    make(48000, 64);
    info.playing = 1;
    info.changed = 1;
    info.tempo = 137;
    const int blocks = 60 * 48000 / 64;
    for (int b = 0; b < blocks; ++b) {
        bench->runBlocks(1);
        info.changed = 0;
        advance();
    }
    std::vector<MIDIEvent> clocks;
    for (const MIDIEvent& e : bench->midiOutput(0))
        if (e.status == 0xF8)
            clocks.push_back(e);
    ASSERT_EQ(clocks.size(), 3288u);
    const double samplesPerClock = 48000.0 * 60 / (137 * 24);
    for (size_t n = 0; n < clocks.size(); ++n) {
        const double exact = n * samplesPerClock;
        // Host time in ns and the sample offset, which is taken over the
        // block size minus one.
        EXPECT_NEAR(clocks[n].hostTime, exact / 48000 * 1e9, 1e9 / 48000) << n;
        EXPECT_LE(clocks[n].offset, exact) << n;
        EXPECT_GT(clocks[n].offset, exact - 2) << n;
    }
    EXPECT_EQ(bench->processingAllocations(), 0u);
}

} // namespace tarvik::sync_to_midi_test
