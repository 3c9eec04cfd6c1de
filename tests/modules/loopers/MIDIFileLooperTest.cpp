#include "document/media/MediaPool.h"
#include "modules/loopers/MIDIFileLooper.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/SMFWriter.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik::test {
namespace midi_file_looper_test {

// 120 bpm, 48 kHz, 512 samples: the quarter notes one block spans.
constexpr double kBlockQN = 120.0 / 60.0 * 512.0 / 48000.0;

// A looper on a bench (48 kHz, 512), its files in a fresh pool.
struct LooperRig {
    LooperRig() : bench(48000, 512) { looper = &bench.load(new MIDIFileLooper(1)); }
    std::string pooled(const std::string& path)
    {
        pool.pool->loadFile(path);
        return pool.pool->makeUniqueName(path);
    }
    void choose(const std::string& name) { setText(*looper, MIDIFileLooper::FileChoice, name); }
    // Blocks as the engine runs them: the sources' update, then the graph.
    void run(size_t blocks)
    {
        for (size_t b = 0; b < blocks; ++b) {
            looper->connectListeners();
            bench.runBlocks(1);
        }
    }
    std::vector<int> offsetsOf(int note) const
    {
        std::vector<int> found;
        for (const auto& row : messageRows(bench.midiOutput(0)))
            if (row[2] == note && row[3] > 0)
                found.push_back(row[0]);
        return found;
    }
    FreshPool pool;
    ModuleBench bench;
    MIDIFileLooper* looper;
};

class MIDIFileLooperFiles : public ::testing::Test {
protected:
    ScratchFolder folder;
    LogCapture log;
};

// One bar of 4/4 loops: a block spans 0.021333 quarter notes, the block that
// passes the end carries the head's note at W = trunc(B x (len - pos) / S)
// (256 here; with B - 1 it would be 255) and the position goes on at the
// remainder. The looper publishes its own transport.
TEST_F(MIDIFileLooperFiles, OneBarLoopsWithTheWrapOffset)
{
    LooperRig rig;
    rig.choose(rig.pooled(writeSMF(folder / "bar.mid", {{{0, 0x90, 60, 100}, {240, 0x80, 60, 0}}}, 480)));
    EXPECT_EQ(rig.looper->getNumOutputs(SignalMIDI), 1u);
    EXPECT_EQ(rig.looper->getTypeId(), "com.tarvik.MIDIFileLooper_1");
    rig.run(1);
    EXPECT_NEAR(rig.looper->position(), 0.021333, 1e-6);
    rig.run(187);
    double pos = 0.0;
    for (int b = 0; b < 187; ++b)
        pos += kBlockQN;
    const int W = static_cast<int>(512.0 * (4.0 - pos) / kBlockQN);
    EXPECT_EQ(W, 256);
    EXPECT_EQ(rig.offsetsOf(60), (std::vector<int>{0, 187 * 512 + W}));
    EXPECT_NEAR(rig.looper->position(), pos + kBlockQN - 4.0, 1e-9);
    const SyncInfo& own = rig.looper->getSourceSyncInfo();
    EXPECT_EQ(own.playing, 1);
    EXPECT_DOUBLE_EQ(own.tempo, 120.0);
}

// "Speed" scales the step running free; a change while following a source
// is dropped, also once running free again.
TEST_F(MIDIFileLooperFiles, SpeedAndFollowing)
{
    LooperRig rig;
    rig.choose(rig.pooled(writeSMF(folder / "s.mid", {{{0, 0x90, 60, 100}}}, 480 * 4)));
    rig.bench.setParameter(MIDIFileLooper::Speed, 2.0);
    rig.run(3);
    EXPECT_NEAR(rig.looper->position(), 6 * kBlockQN, 1e-9);
    {
        FollowedTransport transport(*rig.looper);
        transport.set(60, true);
        rig.bench.setParameter(MIDIFileLooper::Speed, 4.0);
        rig.run(2);
        EXPECT_NEAR(rig.looper->position(), 7 * kBlockQN, 1e-9); // 60 bpm, speed not applied
        // The source stops: position 0, the held note closed at offset 0.
        rig.bench.clearOutputs();
        transport.set(60, false);
        transport.connectListeners();
        rig.run(1);
        EXPECT_EQ(messageRows(rig.bench.midiOutput(0)), (MessageRows{{5 * 512, 0x90, 60, 0}}));
        EXPECT_EQ(rig.looper->position(), 0.0);
        // It starts again from the file's head at the source's tempo.
        rig.bench.clearOutputs();
        transport.set(90, true);
        transport.connectListeners();
        rig.run(1);
        EXPECT_EQ(rig.offsetsOf(60), (std::vector<int>{6 * 512}));
        EXPECT_NEAR(rig.looper->position(), 1.5 * kBlockQN / 2.0, 1e-9);
    }
    const double at = rig.looper->position();
    rig.run(1);
    EXPECT_NEAR(rig.looper->position() - at, 2 * kBlockQN, 1e-9); // speed 2 kept
}

// A new file is taken over at the next block: its held notes closed at 0,
// the position kept when asked and inside the new file, else 0. Processing
// stopped, the idle pass takes it over.
TEST_F(MIDIFileLooperFiles, FileChangesKeepOrResetThePosition)
{
    struct Case {
        bool keep;
        uint32_t nextEndTick;
        double expected; // in blocks
    };
    const Case cases[] = {{true, 480, 20}, {true, 24, 0}, {false, 480, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        SCOPED_TRACE(c.nextEndTick);
        LooperRig rig;
        const std::string first = rig.pooled(writeSMF(folder / "a.mid", {{{0, 0x91, 64, 90}}}, 480));
        const std::string next = rig.pooled(writeSMF(folder / "b.mid", {{{0, 0x92, 50, 90}}}, c.nextEndTick));
        rig.bench.setParameter(MIDIFileLooper::KeepPosition, c.keep ? 1 : 0);
        rig.choose(first);
        rig.run(20);
        rig.bench.clearOutputs();
        rig.choose(next);
        EXPECT_TRUE(rig.looper->pending());
        rig.run(1);
        const MessageRows rows = messageRows(rig.bench.midiOutput(0));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (std::vector<int>{20 * 512, 0x91, 64, 0}));
        EXPECT_NEAR(rig.looper->position(), (c.expected + 1) * kBlockQN, 1e-9);
        EXPECT_EQ(rig.pool.pool->getRefCount(folder / "a.mid"), 0);
        EXPECT_EQ(rig.pool.pool->getRefCount(folder / "b.mid"), 1);
    }
    // No block runs: the idle pass takes the choice over; "None" drops the file.
    LooperRig rig;
    const std::string name = rig.pooled(writeSMF(folder / "c.mid", {{{0, 0x90, 60, 90}}}, 480));
    rig.choose(name);
    rig.bench.runIdle();
    EXPECT_FALSE(rig.looper->pending());
    EXPECT_NE(rig.looper->file(), nullptr);
    rig.choose(MIDIFileLooper::kNone);
    rig.run(1);
    EXPECT_EQ(rig.looper->file(), nullptr);
    EXPECT_EQ(rig.pool.pool->getRefCount(folder / "c.mid"), 0);
}

// Blocks, wraps and file changes taken over at a block start allocate
// nothing.
TEST_F(MIDIFileLooperFiles, BlocksAllocateNothing)
{
    LooperRig rig;
    const std::string a = rig.pooled(writeSMF(folder / "a.mid", {{{0, 0x90, 60, 90}, {100, 0x80, 60, 0}}}, 120));
    const std::string b = rig.pooled(writeSMF(folder / "b.mid", {{{0, 0x90, 61, 90}}}, 240));
    rig.choose(a);
    rig.run(2);
    rig.choose(b);
    const uint64_t before = AllocationGuard::allocations();
    {
        const AllocationGuard guard;
        for (int i = 0; i < 100; ++i)
            rig.looper->connectListeners();
    }
    EXPECT_EQ(AllocationGuard::allocations(), before);
    rig.run(3);
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

} // namespace midi_file_looper_test
} // namespace tarvik::test
