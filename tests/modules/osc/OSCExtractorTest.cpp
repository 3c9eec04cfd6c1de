/*
 * Hands OSC messages straight to extractor modules on a bench, without a server, and checks the
 * output samples. listening() fixes the address at "/x"; oscMessage() then queues messages, and
 * the blocks run afterwards take them out, one per sample, into the value pins and the trigger pin
 * behind them. OSCExtractor takes the numbers of a message in order, OSCExtractor2 reads each
 * argument by the mode set for its place. The bench keeps appending to its outputs, so sample
 * indices count from its first block.
 */
#include "modules/osc/OSCExtractor.h"
#include "modules/osc/OSCExtractor2.h"

#include "modules/osc/OSCModuleTestSupport.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace osc_extractor_test {

using namespace osc_module_test;
using test::ModuleBench;

// An extractor of n values on a bench of block size b, listening at "/x".
template <class T>
T& listening(ModuleBench& bench, uint32_t n)
{
    T& m = bench.load(new T(n, 0));
    setText(m, OSCExtractorBase::Address, "x");
    bench.runModuleCommands();
    EXPECT_EQ(m.listeningAddress(), "/x");
    return m;
}

// Samples of one block at a pin, where index counts from 0 since the bench was made. The block
// must have been run already, or the range reaches past the end.
std::vector<Sample> block(const ModuleBench& bench, size_t pin, size_t index)
{
    const std::vector<Sample>& all = bench.output(pin);
    const size_t b = bench.blockSize();
    return std::vector<Sample>(all.begin() + long(index * b), all.begin() + long((index + 1) * b));
}

TEST(OSCExtractor, NumbersInOrderStringsSkippedMissingOnesZero)
{
    ModuleBench bench(44100, 8);
    OSCExtractor& m = listening<OSCExtractor>(bench, 4);
    bench.runBlocks(1);
    // The text takes no output: 2.5 is the third argument but comes out at pin 1. With four values
    // the trigger is pin 4.
    m.oscMessage("/x", {intArg(1), textArg("x"), floatArg(2.5f)});
    bench.runBlocks(2);
    const Sample expected[] = {1, 2.5, 0, 0};
    for (size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(block(bench, j, 1)[0], expected[j]);
        EXPECT_EQ(block(bench, j, 2)[7], expected[j]) << "the value holds";
    }
    EXPECT_EQ(block(bench, 4, 1), (std::vector<Sample>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(block(bench, 4, 2), std::vector<Sample>(8, 0));

    // Other addresses are not values; no arguments give all zeros.
    m.oscMessage("/x/y", {intArg(5)});
    m.oscMessage("/x", {});
    // The single trigger at sample 0 with value 0 belongs to the message without arguments. Had
    // "/x/y" been queued, its 5 would stand here and the trigger would follow twice.
    bench.runBlocks(1);
    EXPECT_EQ(block(bench, 0, 3)[0], 0);
    EXPECT_EQ(block(bench, 4, 3), (std::vector<Sample>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(OSCExtractor, OneMessagePerSampleTheRestWaitInOrder)
{
    ModuleBench bench(44100, 64);
    OSCExtractor& m = listening<OSCExtractor>(bench, 1);
    for (int i = 0; i < 100; ++i)
        m.oscMessage("/x", {floatArg(float(i))});
    // The first block takes messages 0 to 63 and the second the other 36, so sample s shows
    // message s up to 99. After that the value holds and the trigger stays 0.
    bench.runBlocks(3);
    const std::vector<Sample>& values = bench.output(0);
    const std::vector<Sample>& triggers = bench.output(1);
    for (size_t s = 0; s < 3 * 64; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(values[s], Sample(s < 100 ? s : 99));
        EXPECT_EQ(triggers[s], s < 100 ? 1 : 0);
    }
}

TEST(OSCExtractor, ForceDistinctLeavesAGapAfterEveryTriggerAlsoAcrossBlocks)
{
    ModuleBench bench(44100, 8);
    OSCExtractor& m = listening<OSCExtractor>(bench, 1);
    bench.setParameter(OSCExtractorBase::ForceDistinct, 1);
    for (int i = 1; i <= 3; ++i)
        m.oscMessage("/x", {intArg(i)});
    bench.runBlocks(1);
    // Each trigger is followed by a forced 0, so the three messages take samples 0, 2 and 4. The
    // value does not change in the gap.
    EXPECT_EQ(bench.output(1), (std::vector<Sample>{1, 0, 1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(bench.output(0), (std::vector<Sample>{1, 1, 2, 2, 3, 3, 3, 3}));

    // A trigger at the last sample of a block: the gap opens the next one;
    // switching the option off closes a pending gap.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        ModuleBench one(44100, 1);
        // With one sample per block each trigger falls on the last sample of its block. A larger
        // block would hold the gap itself and test nothing across the border.
        ASSERT_EQ(one.blockSize(), 1u);
        OSCExtractor& e = listening<OSCExtractor>(one, 1);
        one.setParameter(OSCExtractorBase::ForceDistinct, 1);
        e.oscMessage("/x", {intArg(1)});
        e.oscMessage("/x", {intArg(2)});
        one.runBlocks(1);
        if (!keep)
            one.setParameter(OSCExtractorBase::ForceDistinct, 0);
        one.runBlocks(2);
        // With the option kept, the second message waits for sample 2. Switched off after the
        // first block, the pending gap is dropped and the message comes at sample 1.
        EXPECT_EQ(one.output(1), keep ? (std::vector<Sample>{1, 0, 1}) : (std::vector<Sample>{1, 1, 0}));
    }
}

TEST(OSCExtractor, AFloodIsBoundedCountedAndLoggedOnce)
{
    test::LogCapture log;
    ModuleBench bench(44100, 512);
    OSCExtractor& m = listening<OSCExtractor>(bench, 128);
    // No block runs while these are sent, so nothing leaves the queue and exactly the 88 beyond
    // its capacity are dropped.
    const size_t sent = OSCExtractorBase::kQueueCapacity + 88;
    for (size_t i = 0; i < sent; ++i)
        m.oscMessage("/x", {intArg(int(i))});
    EXPECT_EQ(m.droppedMessages(), 88u);
    // All 88 drops together may write one line, so a flood does not fill the log as well.
    size_t lines = 0;
    for (const std::string& e : log.errors())
        lines += e.find("dropping the newest") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    bench.runBlocks(2);
    // Message i carries the value i. Sample 511 shows 511, and sample 512 still shows it because
    // the queue is empty by then: the messages from 512 on were the ones dropped.
    EXPECT_EQ(bench.output(0)[511], 511) << "the first messages are the ones kept";
    EXPECT_EQ(bench.output(0)[512], 511);
    // Taking messages out of the queue must not allocate memory during processing, even with 128
    // values per message.
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(OSCExtractor2, EachArgumentByItsMode)
{
    // The first argument is scanned with "f=%f", the second looked up in " a;b;c ". The list is
    // trimmed but the argument is not, so " a" is not found. A text not in the list gives -1,
    // while a missing argument or one of the wrong type gives 0. Arguments keep their places: the
    // unread 7 still leaves "b" to the second output, as index 1.
    const struct {
        const char* name;
        std::vector<OSCArgument> args;
        Sample first, second;
    } cases[] = {
        {"scanned and listed", {textArg("f=440.5"), textArg("c")}, 440.5, 2},
        {"not listed", {textArg("f=440.5"), textArg("d")}, 440.5, -1},
        {"types the modes do not read", {intArg(7), textArg("b")}, 0, 1},
        {"nothing scanned", {textArg("g=1"), textArg(" a")}, 0, -1},
        {"missing argument", {textArg("f=1")}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBench bench(44100, 4);
        OSCExtractor2& m = listening<OSCExtractor2>(bench, 2);
        bench.setParameter(OSCExtractor2::typeParamId(1), OSCExtractor2::ScanFloat);
        setText(m, OSCExtractor2::valueParamId(1), "f=%f");
        bench.setParameter(OSCExtractor2::typeParamId(2), OSCExtractor2::ListIndex);
        setText(m, OSCExtractor2::valueParamId(2), " a;b;c ");
        m.oscMessage("/x", c.args);
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[0], c.first);
        EXPECT_EQ(bench.output(1)[0], c.second);
    }
}

TEST(OSCExtractor2, ARefusedFormatIsLoggedAndScansNothing)
{
    // One float is read per argument, so a second conversion is refused, as is one that is not a
    // float. The capture is made anew for each format, so each has to log its own error.
    for (const char* format : {"f=%f%n", "%f %f", "%d"}) {
        SCOPED_TRACE(format);
        test::LogCapture log;
        ModuleBench bench(44100, 4);
        OSCExtractor2& m = listening<OSCExtractor2>(bench, 1);
        bench.setParameter(OSCExtractor2::typeParamId(1), OSCExtractor2::ScanFloat);
        setText(m, OSCExtractor2::valueParamId(1), format);
        // The error is logged when the format is set, before any message comes.
        EXPECT_TRUE(log.contains("scan format of parameter 1")) << "a clear error";
        m.oscMessage("/x", {textArg("f=2")});
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[0], 0);
        EXPECT_EQ(bench.output(1)[0], 1) << "the message still arrives";
    }
}

TEST(OSCExtractor2, AnEmptyListHoldsOneEmptyText)
{
    ModuleBench bench(44100, 4);
    OSCExtractor2& m = listening<OSCExtractor2>(bench, 1);
    bench.setParameter(OSCExtractor2::typeParamId(1), OSCExtractor2::ListIndex);
    // The empty text matches the only entry, index 0. As 0 could also mean that nothing was read,
    // the second message shows with -1 that the lookup takes place.
    m.oscMessage("/x", {textArg("")});
    m.oscMessage("/x", {textArg("a")});
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 0);
    EXPECT_EQ(bench.output(0)[1], -1);
}

#ifdef NODLET_DISCRETE
TEST(OSCExtractorDiscrete, EveryMessageOfABlockAsEventsUpToEightValues)
{
    // A block of two samples has just enough room for the two messages that carry numbers.
    ModuleBench discrete(44100, 2);
    OSCExtractor& d = discrete.load(new OSCExtractor(8, 1));
    EXPECT_EQ(d.getTypeId(), "com.tarvik.discrete.OSCExtractor");
    setText(d, OSCExtractorBase::Address, "/x");
    discrete.runModuleCommands();
    // The ninth number, 90, has no output: pins 0 to 7 carry values and pin 8 is the trigger.
    std::vector<OSCArgument> nine;
    for (int i = 1; i <= 9; ++i)
        nine.push_back(intArg(i * 10));
    d.oscMessage("/x", {floatArg(1.5f), intArg(2)});
    d.oscMessage("/x", {textArg("only text")});
    d.oscMessage("/x", nine);
    discrete.runBlocks(1);
    ASSERT_EQ(discrete.discreteOutput(0).size(), 2u);
    EXPECT_EQ(discrete.discreteOutput(0)[0].offset, 0u);
    EXPECT_EQ(discrete.discreteOutput(0)[0].value, 1.5);
    // The message with only text uses up no sample, so the nine numbers follow directly at offset
    // 1.
    EXPECT_EQ(discrete.discreteOutput(0)[1].offset, 1u);
    EXPECT_EQ(discrete.discreteOutput(0)[1].value, 10);
    EXPECT_EQ(discrete.discreteOutput(1).size(), 2u);
    // The first message has two numbers and gives these pins no event, unlike the sample version,
    // which sets missing values to 0. Their one event comes from the nine numbers: pin 2 gets 30,
    // pin 7 gets 80.
    for (size_t j = 2; j < 8; ++j) {
        ASSERT_EQ(discrete.discreteOutput(j).size(), 1u) << j;
        EXPECT_EQ(discrete.discreteOutput(j)[0].value, double((j + 1) * 10));
    }
    ASSERT_EQ(discrete.discreteOutput(8).size(), 2u) << "no trigger for the message without numbers";
    EXPECT_EQ(discrete.discreteOutput(8)[1].value, 1.0);
    EXPECT_EQ(discrete.discreteOutput(8)[1].offset, 1u);
}
#endif

} // namespace osc_extractor_test
} // namespace tarvik
