#include "modules/sequencer/MIDIStepSequencer.h"

#include "model/parameters/Parameter.h"
#include "util/SyncInfo.h"
#include "modules/sequencer/StepSequencerTestSupport.h"
#include "modules/transport/TransportTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tarvik::step_sequencer_test {
namespace {

constexpr int64_t kStep = 3000;  // 0.125 quarter note at 120 BPM, 48 kHz

// Where an entry at sample x of the run goes out with blocks of 512: its
// block's window spreads over samples 0 .. 511.
int64_t spread(int64_t x)
{
    return x / 512 * 512 + x % 512 * 511 / 512;
}

TEST(StepSequencer, NoteStartsOnItsStepAndEndsOneSampleBeforeTheNext)
{
    SequencerBench b;
    b.seq.bank().setCell(0, 0, 60, 100);
    b.seq.bank().setCell(0, 4, 62, 90);   // held through step 6
    b.seq.bank().setCell(0, 5, 62, -1);
    b.seq.bank().setCell(0, 6, 62, -2);
    b.seq.bank().setCell(0, 7, 62, 80);   // a new start right after: off, then on
    b.play(true);
    b.blocks(60);
    ASSERT_FALSE(b.events().empty());
    const MIDIEvent& first = b.events().front();
    EXPECT_EQ(first.status, 0x90);
    EXPECT_EQ(first.data1, 60);
    EXPECT_EQ(first.data2, 100);
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(b.times(60, false), std::vector<int64_t>{spread(kStep - 1)});
    EXPECT_EQ(b.times(62, true), (std::vector<int64_t>{spread(4 * kStep), spread(7 * kStep)}));
    EXPECT_EQ(b.times(62, false), (std::vector<int64_t>{spread(7 * kStep - 1), spread(8 * kStep - 1)}));
    // The schedule keeps the note-off one sample before the boundary.
    const double oneSample = 120.0 / 60.0 / 48000.0;
    EXPECT_NEAR(b.seq.schedule().entries()[1].position, 0.125 - oneSample, 1e-12);
}

// A block's window spreads over samples 0 .. B - 1: at 120 BPM, 44.1 kHz and
// B = 256 the note-off one sample before step 1 (sample 2755.25) lies in
// block 10 at trunc(195.25 x 255 / 256) = 194, so at sample 2754.
TEST(StepSequencer, EntriesSpreadOverTheBlockLessOneSample)
{
    SequencerBench b(44100, 256);
    b.seq.bank().setCell(0, 0, 60, 100);
    b.play(true);
    b.blocks(12);
    EXPECT_EQ(b.times(60, true), std::vector<int64_t>{0});
    EXPECT_EQ(b.times(60, false), std::vector<int64_t>{2754});
}

TEST(StepSequencer, CycleOfThirtyTwoStepsLastsTwoSecondsAndRepeats)
{
    SequencerBench b;
    b.seq.bank().setCell(0, 0, 48, 64);
    for (int t = 1; t < 32; ++t)
        b.seq.bank().setCell(0, t, 48, -1);
    b.play(true);
    b.blocks(400);  // 4.27 s
    // The cycle ends 256 samples into block 187: the old cycle's note-off
    // is spread over the block, the new cycle starts at the wrap itself.
    EXPECT_EQ(b.times(48, true), (std::vector<int64_t>{0, 96000, 192000}));
    EXPECT_EQ(b.times(48, false), (std::vector<int64_t>{spread(95999), spread(191999)}));
    EXPECT_DOUBLE_EQ(b.seq.cycleLength(), 4.0);
}

TEST(StepSequencer, StopSendsAllNotesOffAndAllSoundOffOnEveryChannel)
{
    SequencerBench b;
    b.seq.bank().setCell(0, 0, 60, 100);
    b.seq.bank().setCell(0, 1, 60, -1);
    b.play(true);
    b.blocks(2);
    b.bench.clearOutputs();
    b.play(false);
    b.blocks(1);
    ASSERT_EQ(b.events().size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        const MIDIEvent& e = b.events()[i];
        EXPECT_EQ(e.status, 0xB0 | (i / 2));
        EXPECT_EQ(e.data1, i % 2 == 0 ? 123 : 120);
        EXPECT_EQ(e.data2, 0);
        EXPECT_EQ(e.offset, 512 * 2);
    }
    EXPECT_FALSE(b.seq.isRunning());
    b.blocks(10);
    EXPECT_EQ(b.events().size(), 32u) << "nothing more while stopped";
}

TEST(StepSequencer, SignatureFollowsTheSteps)
{
    struct Case {
        int32_t steps, num, den;
    };
    for (const Case& c : {Case{1, 1, 32}, Case{2, 1, 16}, Case{8, 1, 4}, Case{12, 3, 8}, Case{16, 2, 4},
                          Case{24, 3, 4}, Case{27, 27, 32}, Case{30, 15, 16}, Case{32, 4, 4}}) {
        int32_t num = 0, den = 0;
        MIDIStepSequencer::signatureForSteps(c.steps, num, den);
        EXPECT_EQ(num, c.num) << c.steps;
        EXPECT_EQ(den, c.den) << c.steps;
    }
    int32_t num = 7, den = 8;
    MIDIStepSequencer::signatureForSteps(33, num, den);
    EXPECT_EQ(num * 100 + den, 708) << "others leave it";

    // Free running with 12 steps: 3/8 and 1.5 quarter notes; 16 steps take
    // effect at the next cycle and are published one block after it.
    SequencerBench b(48000, 512);
    b.bench.setParameter(MIDIStepSequencer::ParamSteps, 12);
    b.play(true);
    b.blocks(1);
    const SyncInfo& own = b.seq.getSourceSyncInfo();
    EXPECT_EQ(own.timeSigNumerator * 100 + own.timeSigDenominator, 308);
    EXPECT_DOUBLE_EQ(b.seq.cycleLength(), 1.5);
    EXPECT_EQ(own.playing, 1);
    b.bench.setParameter(MIDIStepSequencer::ParamSteps, 16);
    const int wrapBlock = int(std::ceil(36000.0 / 512));  // 1.5 QN = 36000 samples
    b.blocks(size_t(wrapBlock - 2));
    EXPECT_EQ(own.timeSigNumerator * 100 + own.timeSigDenominator, 308);
    b.blocks(1);  // the cycle ends in this block
    EXPECT_EQ(own.timeSigNumerator * 100 + own.timeSigDenominator, 308);
    b.blocks(1);
    EXPECT_EQ(own.timeSigNumerator * 100 + own.timeSigDenominator, 204);
    EXPECT_DOUBLE_EQ(b.seq.cycleLength(), 2.0);
}

TEST(StepSequencer, PlayListLoopsFromItsStartToItsEndEvent)
{
    SequencerBench b;
    b.bench.setParameter(MIDIStepSequencer::ParamPlaylistMode, 1);
    std::vector<PlayListEvent>& list = b.seq.playListEvents();
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].numSteps = 2;  // a quarter of a quarter note
        list[i].sequence[0] = int32_t(i);  // channel 1 plays sequence i
        b.seq.bank().setCell(int32_t(i), 0, int32_t(40 + i), 100);
    }
    list[3].sequence[0] = PlayListEvent::kNoSequence;
    b.seq.setStartEvent(2);
    b.seq.setEndEvent(4);
    b.seq.start();
    b.play(true);
    std::vector<uint32_t> played;
    for (int i = 0; i < 200; ++i) {
        b.blocks(1);
        if (played.empty() || played.back() != b.seq.playingEvent())
            played.push_back(b.seq.playingEvent());
    }
    ASSERT_GE(played.size(), 7u);
    EXPECT_EQ(std::vector<uint32_t>(played.begin(), played.begin() + 7),
              (std::vector<uint32_t>{2, 3, 4, 2, 3, 4, 2}));
    EXPECT_FALSE(b.times(42, true).empty());
    EXPECT_FALSE(b.times(44, true).empty());
    EXPECT_TRUE(b.times(43, true).empty()) << "64 plays nothing";
    const SyncInfo& own = b.seq.getSourceSyncInfo();
    EXPECT_EQ(own.timeSigNumerator * 100 + own.timeSigDenominator, 116);
}

// The running clock's tempo: a BPM change, the play list mode switched on
// (the playing event's tempo) and off again, each from the next block.
TEST(StepSequencer, TempoFollowsTheBPMAndThePlayListModeFromTheNextBlock)
{
    SequencerBench b;
    for (PlayListEvent& e : b.seq.playListEvents())
        e.bpm = 150.0f;
    b.play(true);
    b.blocks(2);
    const SyncInfo& own = b.seq.getSourceSyncInfo();
    EXPECT_DOUBLE_EQ(own.tempo, 120.0);
    b.bench.setParameter(MIDIStepSequencer::ParamBPM, 90);
    EXPECT_DOUBLE_EQ(own.tempo, 120.0);
    b.blocks(1);
    EXPECT_DOUBLE_EQ(own.tempo, 90.0);
    b.bench.setParameter(MIDIStepSequencer::ParamPlaylistMode, 1);
    b.blocks(1);
    EXPECT_DOUBLE_EQ(own.tempo, 150.0);
    b.bench.setParameter(MIDIStepSequencer::ParamPlaylistMode, 0);
    b.blocks(1);
    EXPECT_DOUBLE_EQ(own.tempo, 90.0);
}

TEST(StepSequencer, SequenceForChannelMovesTheShownSequence)
{
    SequencerBench b;
    b.bench.setParameter(MIDIStepSequencer::ParamChannel, 3);
    b.bench.setParameter(MIDIStepSequencer::ParamSequenceForChannel1 + 2, 5);
    EXPECT_EQ(b.seq.bank().seqsPlaying[2], 4);
    EXPECT_EQ(b.bench.parameterInt(MIDIStepSequencer::ParamSequence), 5);
    b.bench.setParameter(MIDIStepSequencer::ParamSequenceForChannel1 + 3, 9);  // not the shown channel
    EXPECT_EQ(b.seq.bank().seqsPlaying[3], 8);
    EXPECT_EQ(b.bench.parameterInt(MIDIStepSequencer::ParamSequence), 5);
    b.bench.setParameter(MIDIStepSequencer::ParamPlaylistMode, 1);
    b.bench.setParameter(MIDIStepSequencer::ParamSequenceForChannel1 + 2, 7);
    EXPECT_EQ(b.seq.bank().seqsPlaying[2], 4);
}

class Slaved : public ::testing::Test {
protected:
    SequencerBench b;
    transport_test::RecordSource source;
    SyncInfo& record = source.getSourceSyncInfo();
    test::LogCapture log;

    void follow() { transport_test::follow(source, b.seq); }
    // One block of a source playing at 120 BPM in num/4.
    void sourceBlock(double ppq, int32_t num)
    {
        record.playing = 1;
        record.tempo = 120.0;
        record.timeSigNumerator = num;
        record.timeSigDenominator = 4;
        record.ppqPos = ppq;
        record.barStartPos = std::floor(ppq / num + 1e-12) * num;
        source.connectListeners();
        b.blocks(1);
    }
    bool enabled(int id) { return b.bench.module().getParameter(id)->getState(); }
};

TEST_F(Slaved, SlavingIsLoggedAndSwitchesTheControls)
{
    b.play(true);
    b.blocks(2);
    follow();
    b.blocks(1);
    b.bench.runIdle();
    EXPECT_TRUE(log.has("MIDIStepSequencer slaving changed on:" + b.seq.getName()));
    EXPECT_TRUE(log.has(b.seq.getName() + " Now slaved"));
    EXPECT_FALSE(enabled(MIDIStepSequencer::ParamBPM));
    EXPECT_FALSE(enabled(MIDIStepSequencer::ParamSteps));
    EXPECT_FALSE(enabled(MIDIStepSequencer::ParamPlay));

    b.seq.setSyncSource(nullptr);
    b.bench.clearOutputs();
    b.blocks(1);
    b.bench.runIdle();
    EXPECT_TRUE(log.has(b.seq.getName() + " Now free running"));
    EXPECT_FALSE(b.seq.isRunning());
    EXPECT_EQ(b.events().size(), 32u) << "stopping sends the all-notes-off events";
    EXPECT_EQ(b.bench.parameterInt(MIDIStepSequencer::ParamPlay), 0);
    EXPECT_TRUE(enabled(MIDIStepSequencer::ParamBPM));
    EXPECT_TRUE(enabled(MIDIStepSequencer::ParamPlay));
}

TEST_F(Slaved, NotesBeyondAShorterBarAreEndedWhenTheBarEnds)
{
    // 32 steps against a 3/4 bar: a note from step 20 to the end (2.5 QN
    // to 4 QN) has its note-off past the bar; the next bar ends it.
    b.seq.bank().setCell(0, 20, 70, 100);
    for (int t = 21; t < 32; ++t)
        b.seq.bank().setCell(0, t, 70, -1);
    b.seq.bank().setCell(0, 0, 50, 100);
    follow();
    const double perBlock = 512 * 2.0 / 48000;
    for (int i = 0; i < 430; ++i)
        sourceBlock(i * perBlock, 3);
    b.bench.runIdle();
    EXPECT_EQ(b.bench.parameterInt(MIDIStepSequencer::ParamPlay), 1) << "the source started it";
    const std::vector<int64_t> on = b.times(70, true);
    const std::vector<int64_t> off = b.times(70, false);
    ASSERT_GE(on.size(), 2u);
    ASSERT_EQ(off.size(), on.size());
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i], spread(int64_t(i) * 72000 + 60000));
        EXPECT_EQ(off[i], int64_t(i + 1) * 72000) << "ended where the bar ends";
    }
    EXPECT_EQ(b.times(50, true).size(), on.size() + 1);

    record.playing = 0;
    source.connectListeners();
    b.blocks(1);
    EXPECT_FALSE(b.seq.isRunning()) << "the source stopped it";
}

TEST_F(Slaved, ShortSourceLoopRestartsTheCycleAtTheLoopStart)
{
    // The source loops 1 .. 3 QN (48000 samples) in 4/4: each pass plays
    // the steps at 1 QN and 2 QN, none of those outside the loop.
    b.seq.bank().setCell(0, 0, 50, 100);
    b.seq.bank().setCell(0, 8, 70, 100);
    b.seq.bank().setCell(0, 16, 71, 100);
    b.seq.bank().setCell(0, 24, 72, 100);
    follow();
    record.looping = 1;
    record.loopStart = 1.0;
    record.loopEnd = 3.0;
    const double perBlock = 512 * 2.0 / 48000;
    double ppq = 1.0;
    for (int i = 0; i < 290; ++i) {
        sourceBlock(ppq, 4);
        ppq += perBlock;
        if (ppq >= 3.0)
            ppq -= 2.0;
    }
    // The loop start lands on the wrap sample itself; entries inside a
    // block spread as usual.
    EXPECT_EQ(b.times(70, true), (std::vector<int64_t>{0, 48000, 96000, 144000}));
    EXPECT_EQ(b.times(71, true), (std::vector<int64_t>{spread(24000), spread(72000), spread(120000)}));
    EXPECT_TRUE(b.times(50, true).empty());
    EXPECT_TRUE(b.times(72, true).empty());
}

TEST_F(Slaved, AStepSetWhileStoppedPlaysWhenTheSourceRestartsJustBeforeIt)
{
    // Played to 1 QN with steps 0 and 24 only, stopped, a step set at 1.5
    // QN: the source restarting at 1.49 QN plays it in its first block.
    b.seq.bank().setCell(0, 0, 50, 100);
    b.seq.bank().setCell(0, 24, 52, 100);
    follow();
    const double perBlock = 512 * 2.0 / 48000;
    for (int i = 0; i * perBlock < 1.0; ++i)
        sourceBlock(i * perBlock, 4);
    record.playing = 0;
    source.connectListeners();
    b.blocks(1);
    ASSERT_FALSE(b.seq.isRunning());
    b.seq.bank().setCell(0, 12, 60, 100);
    sourceBlock(1.49, 4);
    ASSERT_TRUE(b.seq.isRunning());
    EXPECT_EQ(b.times(60, true).size(), 1u);
}

TEST(StepSequencer, StoredValuesOutsideTheTableStaySilent)
{
    SequencerBench b;
    b.seq.bank().setCell(0, 0, 60, 100);
    b.seq.bank().seqsPlaying[0] = 1000;
    b.seq.bank().seqsPlaying[1] = -7;
    b.seq.bank().seqsPlaying[2] = 0;
    b.play(true);
    b.blocks(20);
    ASSERT_EQ(b.times(60, true).size(), 1u);
    EXPECT_EQ(b.events().front().status, 0x92);

    SequencerBench list;
    list.bench.setParameter(MIDIStepSequencer::ParamPlaylistMode, 1);
    list.seq.playListEvents()[0].numSteps = 400;
    list.seq.playListEvents()[0].sequence.fill(-3);
    list.seq.playListEvents()[0].sequence[5] = 0;
    list.seq.bank().setCell(0, 31, 61, 100);
    list.play(true);
    list.blocks(200);
    EXPECT_DOUBLE_EQ(list.seq.cycleLength(), 4.0) << "steps held to 32";
    EXPECT_EQ(list.times(61, true).size(), 1u);
}

TEST(StepSequencer, ResizedPlayListIsTakenOverAtABlockStartAndCapped)
{
    SequencerBench b;
    b.bench.setParameter(MIDIStepSequencer::ParamPlaylistMode, 1);
    b.play(true);
    b.blocks(3);
    const std::vector<PlayListEvent>* before = &b.seq.playListEvents();
    b.seq.setPlayListSize(40);
    EXPECT_EQ(b.seq.playListEvents().size(), 40u) << "the GUI sees the new list at once";
    EXPECT_NE(&b.seq.playListEvents(), before);
    b.seq.setEndEvent(39);
    b.blocks(1);
    b.bench.runIdle();  // frees the replaced list
    b.seq.setPlayListSize(1000000);
    EXPECT_EQ(b.seq.playListEvents().size(), PlayListState::kMaxEvents);
    b.seq.setPlayListSize(0);
    EXPECT_EQ(b.seq.playListEvents().size(), 1u);
    EXPECT_EQ(b.seq.startEvent(), 0u);
    EXPECT_EQ(b.seq.endEvent(), 0u);
    b.blocks(200);
    EXPECT_EQ(b.seq.playingEvent(), 0u);
}

TEST(StepSequencer, ProcessingNeverAllocates)
{
    SequencerBench b(44100, 64);
    for (int n = 0; n < 128; ++n)
        for (int t = 0; t < 32; t += 2)
            b.seq.bank().setCell(n % 16, t, n, 100);
    b.play(true);
    b.blocks(3000);
    b.play(false);
    b.blocks(2);
    EXPECT_EQ(b.bench.processingAllocations(), 0u);
    EXPECT_EQ(b.blockRoutineAllocations, 0u);
    EXPECT_GT(b.events().size(), 1000u);
}

} // namespace
} // namespace tarvik::step_sequencer_test
