/*
 * Drives SyncCreator through its seven signal inputs and checks the transport record it makes:
 * position, tempo, loop, signature and the flag that marks a change. Each input has its own source
 * module, whose level or process function a test sets before calling blocks(), and the result is
 * read through info. Several tests play on until the position passes a bar line or a loop end and
 * then look at the first record beyond it. The last test checks BarPosition alone, without a host.
 */
#include "modules/transport/SyncCreator.h"

#include "util/SyncInfo.h"
#include "modules/transport/TransportTestSupport.h"
#include "support/AllocationGuard.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvik::sync_creator_test {

// Samples per block times quarter notes per second (120 / 60 = 2), over the sample rate: 1024 /
// 44100.
constexpr double kBlockQNAt120 = 512 * 120.0 / 60 / 44100;

class Creator : public ::testing::Test {
protected:
    test::PatchHost host{44100, 512};
    SyncCreator& creator = host.add(new SyncCreator());
    const SyncInfo& info = creator.getSourceSyncInfo();
    // One constant source per input, in pin order.
    std::array<test::TestModule*, 7> inputs{};
    // Sample of the next block at which the reset input reads 1.0 (-1: none).
    int resetAt = -1;
    uint64_t stamp = 0;

    void SetUp() override
    {
        for (int pin = 0; pin < 7; ++pin) {
            auto* source = new test::TestModule("com.tarvik.test.Level");
            source->pins(SignalSample, 0, 1);
            inputs[pin] = &host.add(source);
            ASSERT_TRUE(host.link(*inputs[pin], 0, creator, pin));
        }
        // This input ignores its level: it is 0.0 throughout except at sample resetAt, and -1
        // matches no sample index.
        inputs[SyncCreator::ResetTrigger]->onProcess = [this](test::TestModule& m) {
            Sample* y = m.samplePorts().out(0);
            for (uint32_t i = 0; i < m.dsp().bufferSize; ++i)
                y[i] = int(i) == resetAt ? 1.0 : 0.0;
            // Disarmed after one block, so setting resetAt once gives exactly one trigger.
            resetAt = -1;
        };
        level(SyncCreator::PlayingGate, 1);
        level(SyncCreator::TempoIn, 120);
    }
    void level(int pin, Sample v) { inputs[pin]->outputLevel = v; }
    // count blocks, each followed by the next block's start, at which the
    // record computed from it is handed on.
    void blocks(int count)
    {
        for (int i = 0; i < count; ++i) {
            host.instance().getClock()->postClock(stamp);
            stamp += 512;
            creator.connectListeners();
        }
    }
};

TEST_F(Creator, PositionFollowsTheTempoInput)
{
    struct Case {
        Sample input;
        double tempo;
        double perBlock;
    };
    for (const Case& c : {Case{120, 120, kBlockQNAt120}, Case{0.05, 120, kBlockQNAt120}, Case{0, 120, kBlockQNAt120},
                          Case{90, 90, 512 * 90.0 / 60 / 44100}}) {
        level(SyncCreator::TempoIn, c.input);
        // The first block brings the new input into effect; the step is then measured over a
        // second block with the same input, so no tempo change falls inside it. At 90 the step is
        // 768 / 44100, about 0.0174 quarter notes.
        blocks(1);
        const double before = info.ppqPos;
        blocks(1);
        EXPECT_NEAR(info.ppqPos - before, c.perBlock, 1e-12) << c.input;
        EXPECT_EQ(info.tempo, c.tempo) << c.input;
        EXPECT_EQ(info.playing, 1);
    }
    EXPECT_NEAR(kBlockQNAt120, 0.02322, 1e-5);

    // A gate below 1.0 for one sample stops the whole block.
    inputs[SyncCreator::PlayingGate]->onProcess = [](test::TestModule& m) {
        Sample* y = m.samplePorts().out(0);
        for (uint32_t i = 0; i < m.dsp().bufferSize; ++i)
            y[i] = i == 300 ? 0.999 : 1.0;
    };
    // The position must stay exactly here: even the 300 samples before the dip do not move it.
    const double held = info.ppqPos;
    blocks(1);
    EXPECT_EQ(info.playing, 0);
    EXPECT_EQ(info.changed, 1);
    EXPECT_EQ(info.ppqPos, held);
}

TEST_F(Creator, ResetMovesToTheOffsetWithASamplePositionFromTheTrigger)
{
    level(SyncCreator::OffsetIn, 5.0);
    blocks(40);
    resetAt = 100;
    blocks(1);
    // The sample position counts from the trigger to the end of the block: 512 - 100 = 412.
    EXPECT_EQ(info.samplePosition, 412);
    // Those 412 samples are not added to the musical position, which stands on the offset itself
    // until the next block moves it by a full step.
    EXPECT_EQ(info.ppqPos, 5.0);
    // The record holds together: its bar start is the bar of its position.
    EXPECT_EQ(info.barStartPos, 4.0);
    EXPECT_EQ(info.playing, 1);
    EXPECT_EQ(info.changed, 1);
    blocks(1);
    EXPECT_EQ(info.samplePosition, 412 + 512);
    EXPECT_NEAR(info.ppqPos, 5.0 + kBlockQNAt120, 1e-12);
    EXPECT_EQ(info.changed, 0);
}

TEST_F(Creator, LoopWrapsToItsStartPlusTheOvershoot)
{
    level(SyncCreator::CycleStartIn, 4);
    level(SyncCreator::CycleEndIn, 8);
    // The loop is switched on only once the position lies inside the range, so that the flag
    // checks below see the gate change and not a jump.
    while (info.ppqPos < 4.0)
        blocks(1);
    level(SyncCreator::LoopingGate, 1);
    blocks(1);
    EXPECT_EQ(info.looping, 1);
    EXPECT_EQ(info.changed, 1);
    EXPECT_EQ(info.loopStart, 4.0);
    EXPECT_EQ(info.loopEnd, 8.0);
    blocks(1);
    EXPECT_EQ(info.changed, 0);

    double last = info.ppqPos;
    // The loop ends when the position falls back, which is the wrap; the limit of 9 ends it if no
    // wrap comes. From 0, block 344 reaches about 7.9877 and the next would reach 8.0109, so the
    // wrapped position is about 4.0109.
    while (info.ppqPos >= last && info.ppqPos < 9) {
        last = info.ppqPos;
        blocks(1);
    }
    EXPECT_LE(last, 8.0);
    EXPECT_NEAR(info.ppqPos, 4.0 + (last + kBlockQNAt120 - 8.0), 1e-9);
    EXPECT_EQ(info.barStartPos, 4.0);

    // While looping, a moved loop end counts as a change just as the gate does. The position is
    // only slightly past 4 here, well inside the shorter loop.
    level(SyncCreator::CycleEndIn, 7);
    blocks(1);
    EXPECT_EQ(info.changed, 1);
    level(SyncCreator::LoopingGate, 0);
    blocks(1);
    EXPECT_EQ(info.changed, 1);
    EXPECT_EQ(info.looping, 0);
}

TEST_F(Creator, SignatureChangesAtZeroOrAtTheNextBarLine)
{
    test::PatchHost::setAndTell(creator, SyncCreator::ParamNumerator, 2);  // 3/4 while at 0
    blocks(1);
    EXPECT_EQ(info.timeSigNumerator, 3);
    // The parameter holds a choice index one below the numerator: 2 stands for 3, and 3 for 4.
    test::PatchHost::setAndTell(creator, SyncCreator::ParamNumerator, 3);
    blocks(1);
    EXPECT_EQ(info.timeSigNumerator, 3);  // playing: waits for the bar line at 3
    // The bar line is that of the signature still in force, 3/4. Blocks do not end exactly on it,
    // so the new numerator is expected in the first record at or past 3.0.
    while (info.ppqPos < 3.0)
        blocks(1);
    EXPECT_EQ(info.timeSigNumerator, 4);
}

TEST_F(Creator, DenominatorChangeInBarThreeWaitsForBarFour)
{
    while (info.ppqPos < 8.0)
        blocks(1);
    // Choice 3 is a denominator of 8. A 4/8 bar lasts 2 quarter notes, so 10.0 would be a bar line
    // under the new signature; the loop below shows that the change is not taken there but waits
    // for 12.0, the end of the 4/4 bar.
    test::PatchHost::setAndTell(creator, SyncCreator::ParamDenominator, 3);
    double before = info.ppqPos;
    while (info.ppqPos < 12.0) {
        EXPECT_EQ(info.timeSigDenominator, 4) << info.ppqPos;
        before = info.ppqPos;
        blocks(1);
    }
    EXPECT_LT(before, 12.0);
    EXPECT_EQ(info.timeSigDenominator, 8);
}

TEST_F(Creator, MutedKeepsHandingOnItsRecordAndNothingAllocates)
{
    blocks(10);
    creator.setProcessingMode(Nodlet::ModeMute, false);
    // Muting freezes the position but does not stop the transport: playing stays 1.
    const double held = info.ppqPos;
    blocks(5);
    EXPECT_EQ(info.ppqPos, held);
    EXPECT_EQ(info.playing, 1);
    creator.setProcessingMode(Nodlet::ModeProcess, false);

    // Both readings of the counter are taken outside the guarded scope, which holds just the tick
    // and the handing on. The tick uses the stamp of the next block, which has not been posted
    // yet.
    const uint64_t before = test::AllocationGuard::allocations();
    {
        test::AllocationGuard guard;
        creator.clockTick(stamp, 0);
        creator.connectListeners();
    }
    EXPECT_EQ(test::AllocationGuard::allocations(), before);
    EXPECT_GT(info.ppqPos, held);
}

TEST(BarRecord, BarStartAndSignature)
{
    BarPosition bar;
    bar.set(9.5);
    EXPECT_EQ(bar.barStart, 8.0);
    // A 3/8 bar lasts 1.5 quarter notes, so six bars end at 9.0 and the kept position 9.5 falls in
    // the seventh. Taking a signature thus moves the bar start at once, without another set().
    EXPECT_TRUE(bar.takeSignature(3, 8));
    EXPECT_EQ(bar.barStart, 9.0);
    // A zero denominator, a numerator above 64 and a denominator that is no power of two are
    // refused, and 3/8 stays as it was.
    EXPECT_FALSE(bar.takeSignature(3, 0));
    EXPECT_FALSE(bar.takeSignature(65, 4));
    EXPECT_FALSE(bar.takeSignature(4, 3));
    EXPECT_EQ(bar.numerator, 3);
    EXPECT_EQ(bar.denominator, 8);
}

} // namespace tarvik::sync_creator_test
