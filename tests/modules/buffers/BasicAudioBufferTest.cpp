#include "modules/buffers/BasicAudioBuffer.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {
namespace basic_audio_buffer_test {

using B = BasicAudioBuffer;

// A signal that begins at the bench's current position.
std::vector<Sample> fromNow(const ModuleBench& bench, std::vector<Sample> block)
{
    block.insert(block.begin(), static_cast<size_t>(bench.position()), Sample(0));
    return block;
}

// Fills samples 0..63 with 10 * (k + 1) through the record inputs.
void recordTens(ModuleBench& bench)
{
    std::vector<Sample> input(64), at(64);
    for (size_t k = 0; k < 64; ++k) {
        input[k] = static_cast<Sample>(10 * (k + 1));
        at[k] = static_cast<Sample>(k);
    }
    bench.setInput(B::AudioInput, input);
    bench.setInput(B::RecordPosition, at);
    bench.setInputConstant(B::RecordGate, 1);
    bench.runBlocks(1);
    bench.setInputConstant(B::RecordGate, 0);
    bench.clearOutputs();
}

// Positions, gates and modes of the one-channel buffer; every input is read
// at its own sample, inside the buffer or not.
TEST(BasicAudioBuffer, PlaysAndRecordsWhereItsInputsSay)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new B());
    ASSERT_EQ(buffer.sampleCount(), 220500u);
    recordTens(bench);
    const double count = buffer.sampleCount();
    struct Case {
        double position;
        Sample gate;
        int mode;
        double expected;
    };
    const Case cases[] = {
        {2.5, 1.0, RecordBuffer::Linear, 35},      {2.5, 1.0, RecordBuffer::Truncation, 30},
        {0.5, 1.0, RecordBuffer::Hermite4, 20},    {3.0, 0.999, RecordBuffer::Truncation, 0},
        {3.0, 2.0, RecordBuffer::Truncation, 0},   {count, 1.0, RecordBuffer::Truncation, 0},
        {-0.1, 1.0, RecordBuffer::Truncation, 0},  {1.0, 1.0, RecordBuffer::Spline6, 30},
    };
    for (const Case& c : cases) {
        bench.setParameter(B::InterpolationType, c.mode);
        bench.setInputConstant(B::PlayPosition, static_cast<Sample>(c.position));
        bench.setInputConstant(B::PlayGate, c.gate);
        bench.clearOutputs();
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(B::AudioOutput)[7], Sample(c.expected)) << c.position << " mode " << c.mode;
        EXPECT_EQ(bench.output(B::SampleCountOut)[7], Sample(count));
    }

    // Half a block outside the buffer, half inside: the second half plays.
    std::vector<Sample> at(64, -5.0);
    for (size_t k = 32; k < 64; ++k)
        at[k] = 4;
    bench.setParameter(B::InterpolationType, RecordBuffer::Truncation);
    bench.setInput(B::PlayPosition, fromNow(bench, at));
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(B::AudioOutput)[31], 0);
    EXPECT_EQ(bench.output(B::AudioOutput)[32], 50);

    // Record positions -1 and the count write nothing; sample 3's guard
    // follows it.
    bench.setInput(B::AudioInput, fromNow(bench, std::vector<Sample>(64, 7.0)));
    std::vector<Sample> recordAt(64, -1.0);
    recordAt[1] = static_cast<Sample>(count);
    recordAt[2] = 3;
    bench.setInput(B::RecordPosition, fromNow(bench, recordAt));
    bench.setInputConstant(B::RecordGate, 1);
    bench.runBlocks(1);
    const Sample* y = buffer.buffer().channel(0);
    EXPECT_EQ(y[3], 7);
    EXPECT_EQ(y[buffer.sampleCount() + 3], 7);
    EXPECT_EQ(y[0], 10);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// Clearing with immediate clearing off waits for the idle pass (playing
// silence meanwhile); with it on the buffer is empty from that sample on.
TEST(BasicAudioBuffer, ClearingPendingAndImmediate)
{
    for (const bool immediate : {false, true}) {
        SCOPED_TRACE(immediate);
        ModuleBench bench(44100, 64);
        auto& buffer = bench.load(new B());
        bench.setParameter(B::ImmediateClearing, immediate ? 1 : 0);
        recordTens(bench);
        std::vector<Sample> clear(64, 0.0);
        clear[20] = 1.0;
        bench.setInput(B::ClearTrigger, fromNow(bench, clear));
        bench.setInputConstant(B::PlayPosition, 4);
        bench.setInputConstant(B::PlayGate, 1);
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(B::AudioOutput)[20], 50);
        EXPECT_EQ(bench.output(B::AudioOutput)[21], 0);
        EXPECT_EQ(buffer.buffer().channel(0)[4], immediate ? 0 : 50);
        EXPECT_EQ(buffer.isClearPending(), !immediate);
        bench.runIdle();
        EXPECT_EQ(buffer.buffer().channel(0)[4], 0);
        EXPECT_FALSE(buffer.isClearPending());
    }
}

} // namespace basic_audio_buffer_test
} // namespace tarvik::test
