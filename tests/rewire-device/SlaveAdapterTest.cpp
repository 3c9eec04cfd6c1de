/*
 * Feeds host blocks through a SlaveAdapter and checks when the application's callback runs and
 * where its output, MIDI and transport end up. Host::block() hands one block to receive(), which
 * calls Recorder::slaveCallback() once enough frames for an application block have come together.
 * The Recorder fills its first block with 1, its second with 2 and so on, so a sample in the
 * host's buffer tells which call produced it, and 0 is silence.
 */
#include "rewire-device/SlaveAdapter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {
namespace {

// The application side: block k is filled with the value k + 1 on its one
// output channel, the MIDI and transport each block received are kept, and
// the events of `send` go out in the first block.
class Recorder : public SlaveAdapterListener {
public:
    void slaveCallback(float** /*in*/, float** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                       std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync) override
    {
        ++calls;
        for (int32_t i = 0; i < frames; ++i)
            out[0][i] = float(calls);
        midiSeen.insert(midiSeen.end(), midiIn.begin(), midiIn.end());
        syncs.push_back(sync);
        if (calls == 1)
            midiOut.insert(midiOut.end(), send.begin(), send.end());
    }
    int calls = 0;
    std::vector<SlaveMidiEvent> midiSeen, send;
    std::vector<SyncInfo> syncs;
};

// app stands before adapter because members are built in order and destroyed in reverse: the
// listener whose address the adapter gets exists for the adapter's whole life. The buffer holds
// maxB frames, the upper limit for block().
struct Host {
    Host(int32_t c, int32_t maxB, bool acgm = false) : adapter(0, 1, c, maxB, acgm, &app, false), buffer(size_t(maxB)) {}
    // One host block; its first output sample.
    float block(int32_t frames, const std::vector<SlaveMidiEvent>& midi = {}, const SyncInfo& sync = SyncInfo())
    {
        float* out[1] = {buffer.data()};
        // -7 marks samples the adapter did not write.
        std::fill(buffer.begin(), buffer.end(), -7.0f);
        midiBack.clear();
        adapter.receive(nullptr, out, frames, midi, midiBack, sync, nullptr);
        return buffer[0];
    }
    Recorder app;
    SlaveAdapter adapter;
    std::vector<float> buffer;
    std::vector<SlaveMidiEvent> midiBack;
};

TEST(SlaveAdapter, SmallHostBlocksHearTheApplicationOneBlockLate)
{
    // Three blocks of 128 collect 384 frames without a call; the fourth completes 512 and triggers
    // it. Its output is heard from the fifth block on, at stream frame 512, which is the latency
    // reported.
    Host h(512, 128);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(h.block(128), 0.0f) << i;
        EXPECT_EQ(h.app.calls, 0);
    }
    EXPECT_EQ(h.block(128), 0.0f);
    EXPECT_EQ(h.app.calls, 1);
    EXPECT_EQ(h.adapter.getLatency(), 512);
    EXPECT_EQ(h.block(128), 1.0f);
    EXPECT_EQ(h.buffer[127], 1.0f);
}

TEST(SlaveAdapter, LargeHostBlocksMakeSeveralCallsWithOrWithoutLatency)
{
    // With one block of latency the buffer reads 0, 1, 2, 3 in steps of 128 frames, and the fourth
    // call's output waits for the next host block.
    Host late(128, 512);
    late.block(512);
    EXPECT_EQ(late.app.calls, 4);
    EXPECT_EQ(late.buffer[127], 0.0f);
    EXPECT_EQ(late.buffer[128], 1.0f);
    EXPECT_EQ(late.buffer[511], 3.0f);

    Host direct(512, 1024, true);
    direct.block(1024);
    EXPECT_EQ(direct.adapter.getLatency(), 0);
    EXPECT_EQ(direct.app.calls, 2);
    EXPECT_EQ(direct.buffer[0], 1.0f);
    EXPECT_EQ(direct.buffer[1023], 2.0f);
}

// Without latency a block that is not a whole multiple of C cannot be served
// from its own call: the adapter goes back to one block of latency rather
// than write before its FIFO.
TEST(SlaveAdapter, ABlockThatIsNoMultipleOfTheApplicationBlockEndsTheModeWithoutLatency)
{
    Host h(512, 1024, true);
    h.block(1024);
    // 1000 frames are one application block of 512 and 488 left over.
    EXPECT_EQ(h.block(1000), 0.0f);
    EXPECT_FALSE(h.adapter.isACGM());
    EXPECT_EQ(h.adapter.getLatency(), 512);
    for (int i = 0; i < 8; ++i)
        h.block(1000);
    EXPECT_NE(h.buffer[999], 0.0f);
}

TEST(SlaveAdapter, MidiMovesIntoApplicationTimeAndBack)
{
    Host h(512, 128);
    // Offset 10 of the application's first block is heard at stream frame 512 + 10, so the host
    // gets the event at offset 10 of its fifth block.
    h.app.send = {SlaveMidiEvent{0x90, 60, 100, 0, 10, 0}};
    h.block(128);
    // Offset 100 in the second host block is frame 128 + 100 = 228 of the application's block.
    h.block(128, {SlaveMidiEvent{0x90, 61, 90, 0, 100, 0}});
    h.block(128);
    h.block(128);
    ASSERT_EQ(h.app.midiSeen.size(), 1u);
    EXPECT_EQ(h.app.midiSeen[0].frameOffset, 228);
    EXPECT_TRUE(h.midiBack.empty());
    EXPECT_EQ(h.block(128), 1.0f);
    ASSERT_EQ(h.midiBack.size(), 1u);
    EXPECT_EQ(h.midiBack[0].frameOffset, 10);
    EXPECT_EQ(h.midiBack[0].data1, 60);
}

TEST(SlaveAdapter, HostTransportIsMergedPerApplicationBlock)
{
    Host h(512, 128);
    SyncInfo host;
    host.playing = 1;
    host.ppqPos = 1.0;
    for (int i = 0; i < 4; ++i) {
        // The merged tempo is the mean over the four host blocks: (3 x 120 + 121) / 4 = 120.25.
        // The position is that of the first one.
        host.tempo = i < 3 ? 120.0 : 121.0;
        host.samplePosition = 128.0 * i;
        // Has to run before the position is advanced, as it computes the blockQuarterNotes added
        // below.
        host.prepare(128, 44100.0, "test");
        h.block(128, {}, host);
        host.ppqPos += host.blockQuarterNotes;
    }
    ASSERT_EQ(h.app.syncs.size(), 1u);
    EXPECT_DOUBLE_EQ(h.app.syncs[0].tempo, 120.25);
    EXPECT_EQ(h.app.syncs[0].playing, 1);
    EXPECT_EQ(h.app.syncs[0].ppqPos, 1.0);
    for (int i = 0; i < 4; ++i) {
        host.samplePosition = 128.0 * (4 + i);
        host.prepare(128, 44100.0, "test");
        h.block(128, {}, host);
        host.ppqPos += host.blockQuarterNotes;
    }
    ASSERT_EQ(h.app.syncs.size(), 2u);
    EXPECT_EQ(h.app.syncs[1].samplePosition - h.app.syncs[0].samplePosition, 512.0);

    // A stopped host: the block is not playing and has the host's tempo.
    Host stopped(512, 128);
    SyncInfo still;
    still.tempo = 90.0;
    for (int i = 0; i < 4; ++i)
        stopped.block(128, {}, still);
    ASSERT_EQ(stopped.app.syncs.size(), 1u);
    EXPECT_EQ(stopped.app.syncs[0].playing, 0);
    EXPECT_EQ(stopped.app.syncs[0].tempo, 90.0);
}

TEST(SlaveAdapter, BlocksOutsideTheAnnouncedSizesGetSilence)
{
    Host h(128, 256);
    h.block(256);
    h.block(256);
    EXPECT_NE(h.buffer[200], 0.0f);
    std::vector<float> big(300, 5.0f);
    float* out[1] = {big.data()};
    std::vector<SlaveMidiEvent> back;
    const int calls = h.app.calls;
    // Called directly because Host's own buffer has just 256 frames. The 300 frames are silenced
    // to the end and do not reach the application.
    h.adapter.receive(nullptr, out, 300, {}, back, SyncInfo(), nullptr);
    EXPECT_EQ(big[299], 0.0f);
    EXPECT_EQ(h.app.calls, calls);

    // Channels the host did not request are left as they are.
    const int32_t none[1] = {0};
    std::vector<float> kept(256, 5.0f);
    out[0] = kept.data();
    h.adapter.receive(nullptr, out, 256, {}, back, SyncInfo(), none);
    EXPECT_EQ(kept[0], 5.0f);
}

TEST(SlaveAdapter, ResettingTheServerSizeGrowsTheFifosOnlyWhenNeeded)
{
    Host h(128, 256);
    h.adapter.resetServerSize(128);
    h.adapter.resetServerSize(64);
    EXPECT_EQ(h.adapter.getServerSize(), 64);
    h.adapter.resetServerSize(512);
    EXPECT_EQ(h.adapter.getServerSize(), 512);
    // Four blocks of 256 make two application blocks of 512. The last starts at stream frame 768;
    // less the latency of 512 that is frame 256 of the application's first block, hence the value
    // 1.
    for (int i = 0; i < 4; ++i)
        h.block(256);
    EXPECT_EQ(h.app.calls, 2);
    EXPECT_EQ(h.buffer[0], 1.0f);
}

} // namespace
} // namespace tarvik::test
