/*
 * Checks the creator that builds a MIDI message from three numeric inputs and the extractor that
 * turns messages back into three held outputs. The byte conversion is tested alone first, then
 * inside running modules, where a message leaves on a changed input or on a trigger and a limit
 * per block holds the flow back. Positions are absolute samples across blocks, so the expected
 * lists also show what carries over from one block to the next. Discrete builds repeat the checks
 * with events in place of signals.
 */
#include "modules/midi/converters/Message.h"

#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace message_test {

using MessageSent = test::SentMessages;

// The status byte is held within 0..255 and the data bytes within 0..127, so 300 becomes 255 while
// 128 becomes 127. NaN gives 0. Casting NaN or 1e300 straight to an integer is undefined in C++,
// which is why both are in the table.
TEST(MessageCreator, BytesAreTruncatedThenClamped)
{
    struct Case {
        double status, data1, data2;
        std::array<uint8_t, 3> bytes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{300, -5, 127.9, {255, 0, 127}}, Case{144.9, 60.99, 100, {144, 60, 100}},
                          Case{-0.5, 128, 1e300, {0, 127, 127}}, Case{nan, nan, 7, {0, 0, 7}}})
        EXPECT_EQ(MIDIMessageCreator::bytesOf(c.status, c.data1, c.data2), c.bytes) << c.status;
}

// Auto-detect sends a changed message once; a status below 0x80 goes out
// unchecked like any other.
TEST(MessageCreator, ChangesAndStatusBytes)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIMessageCreator);
    std::vector<Sample> status(256, 144);
    std::fill(status.begin() + 100, status.begin() + 140, Sample(0x40));
    std::vector<Sample> trigger(256, 0);
    // Both triggers fall where the bytes are unchanged, so the messages at 120 and 200 can come
    // from the trigger alone. Those at 100 and 140 come from the status stepping to 0x40 and back
    // to 0x90.
    trigger[120] = 1;
    trigger[200] = 1;
    bench.setInput(MIDIMessageCreator::Status, status);
    bench.setInputConstant(MIDIMessageCreator::Data1, 60);
    bench.setInputConstant(MIDIMessageCreator::Data2, 100);
    bench.setInput(MIDIMessageCreator::Trigger, trigger);
    bench.runBlocks(4);
    EXPECT_EQ(test::sentMessages(bench),
              (MessageSent{{0, 0x90, 60, 100},
                           {100, 0x40, 60, 100},
                           {120, 0x40, 60, 100},
                           {140, 0x90, 60, 100},
                           {200, 0x90, 60, 100}}));

    // All-zero inputs match the start.
    test::ModuleBench zero(44100, 64);
    zero.load(new MIDIMessageCreator);
    zero.runBlocks(2);
    EXPECT_TRUE(zero.midiOutput(0).empty());
}

// 13 messages a block at 44100 Hz / 512; a change held back by the cap is
// sent at the next block's first sample with the bytes of that moment.
TEST(MessageCreator, CapHoldsBackButDoesNotLose)
{
    test::ModuleBench bench(44100, 512);
    MIDIMessageCreator& creator = bench.load(new MIDIMessageCreator);
    ASSERT_EQ(creator.messageLimit(), 13);
    std::vector<Sample> data1(1536, 7);
    // The first data byte changes on every sample of the first block, far more often than the
    // limit allows. Samples 0 to 12 use up the 13 messages, the last with value 12. The input is 7
    // from sample 512 on, which still differs from the 12 last sent, so one more message goes out
    // there and the total is 14.
    for (size_t j = 0; j < 512; ++j)
        data1[j] = Sample(j % 100);
    bench.setInputConstant(MIDIMessageCreator::Status, 0xB0);
    bench.setInput(MIDIMessageCreator::Data1, data1);
    bench.setInputConstant(MIDIMessageCreator::Data2, 1);
    bench.runBlocks(3);
    const MessageSent sent = test::sentData(bench, 0xB0);
    // Stops the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(sent[12], (std::vector<int>{12, 12, 1}));
    EXPECT_EQ(sent[13], (std::vector<int>{512, 7, 1}));
    EXPECT_EQ(bench.processingAllocations(), 0u);

    // A held trigger sends the cap every block.
    test::ModuleBench held(44100, 512);
    held.load(new MIDIMessageCreator);
    held.setParameter(MIDIMessageCreator::AutoDetect, 0);
    held.setInputConstant(MIDIMessageCreator::Status, 0xC1);
    // 1.5 counts as a trigger on every sample, so each of the two blocks fills its limit: 2 * 13 =
    // 26.
    held.setInputConstant(MIDIMessageCreator::Trigger, 1.5);
    held.runBlocks(2);
    EXPECT_EQ(held.midiOutput(0).size(), 26u);
}

TEST(MessageExtractor, BytesAsTheyAre)
{
    test::ModuleBench bench(44100, 32);
    bench.load(new MIDIMessageExtractor);
    bench.addMIDI(0, 4, 0x80, 0x3C, 0x40);
    bench.addMIDI(0, 20, 0xF8, 0, 0);
    bench.addMIDI(0, 40, 0x90, 0xC8, 0xFF);  // unmasked
    bench.runBlocks(3);
    struct Row {
        size_t at;
        double status, data1, data2;
    };
    // The rows probe the sample before an event and the event's own sample, then the last sample
    // of the run. Sample 39 still shows 248 and sample 40 shows 144, 200, 255, so data bytes above
    // 127 come through whole.
    for (const Row& r : {Row{3, 0, 0, 0}, Row{4, 128, 60, 64}, Row{19, 128, 60, 64}, Row{20, 248, 0, 0},
                         Row{39, 248, 0, 0}, Row{40, 144, 200, 255}, Row{95, 144, 200, 255}}) {
        EXPECT_EQ(bench.output(MIDIMessageExtractor::Status)[r.at], r.status) << r.at;
        EXPECT_EQ(bench.output(MIDIMessageExtractor::Data1)[r.at], r.data1) << r.at;
        EXPECT_EQ(bench.output(MIDIMessageExtractor::Data2)[r.at], r.data2) << r.at;
    }
}

#ifdef NODLET_DISCRETE
TEST(MessageCreator, DiscreteTwin)
{
    // Nothing before every byte input has held a value; the first complete
    // step sends even the bytes the ordinary form starts from (00 00 00).
    test::ModuleBench bench(44100, 64);
    MIDIMessageCreator& twin = bench.load(new MIDIMessageCreator(1));
    EXPECT_EQ(twin.getTypeId(), "com.tarvik.discrete.MIDIMessageCreator");
    bench.addDiscrete(MIDIMessageCreator::Status, 1, 0);
    bench.addDiscrete(MIDIMessageCreator::Data1, 1, 0);
    // The second data byte is still empty here, so this trigger is lost: the message at 3 comes
    // from that byte arriving, not from a trigger kept waiting.
    bench.addDiscrete(MIDIMessageCreator::Trigger, 2, 1);
    bench.addDiscrete(MIDIMessageCreator::Data2, 3, 0);
    bench.addDiscrete(MIDIMessageCreator::Status, 5, 0xE0);
    // The same status again is no change and sends nothing. The trigger at 7 then sends the held
    // bytes once more.
    bench.addDiscrete(MIDIMessageCreator::Status, 6, 0xE0);
    bench.addDiscrete(MIDIMessageCreator::Trigger, 7, 1);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentMessages(bench), (MessageSent{{3, 0x00, 0, 0}, {5, 0xE0, 0, 0}, {7, 0xE0, 0, 0}}));
}

TEST(MessageExtractor, DiscreteTwinOneEventPerOutput)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIMessageExtractor(1));
    bench.addMIDI(0, 9, 0xB2, 7, 90);
    // Two messages at one offset must give two events on each output, in the order they came in:
    // index 0 belongs to 0xB2 and index 1 to 0xC0, which is 192.
    bench.addMIDI(0, 9, 0xC0, 5, 0);
    bench.runBlocks(1);
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(bench.discreteOutput(k).size(), 2u);
        EXPECT_EQ(bench.discreteOutput(k)[0].offset, 9u);
    }
    EXPECT_EQ(bench.discreteOutput(0)[1].value, 192.0);
    EXPECT_EQ(bench.discreteOutput(1)[0].value, 7.0);
    EXPECT_EQ(bench.discreteOutput(2)[0].value, 90.0);
}
#endif

} // namespace message_test
} // namespace tarvik
