/*
 * Checks a FIR module whose taps are given as comma-separated text in parameter 1. Changing the
 * text queues a command, and running that command parses the list and installs a new table, which
 * the next block uses. Output 0 carries the filtered signal and output 1 half the order, the delay
 * in samples. The setZeroes helper plays both sides of that path, since the bench does not run the
 * queued command by itself.
 */
#include "modules/audio/filters/FIR.h"

#include "support/LogCapture.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::LogCapture;
using test::ModuleBench;

// Sets "Zeroes" as the GUI does and runs the queued command.
void setZeroes(ModuleBench& bench, FIR& fir, const std::string& text)
{
    Parameter* p = fir.getParameter(1);
    fir.setParameterString(p, text);
    fir.fireParameterUpdate(p, true);
    // back() needs a non-empty queue. A failed ASSERT leaves just this helper, so the calling test
    // still goes on.
    ASSERT_FALSE(bench.pushedEvents().empty());
    const InstanceEvent& e = bench.pushedEvents().back();
    EXPECT_EQ(e.kind, InstanceEvent::ModuleCommand);
    EXPECT_STREQ(e.text, "FIR_setZeroes");
    EXPECT_EQ(std::string(e.uid), fir.getUID());
    fir.executeCommand(e.text, e.text2);
}

// Needs n of at least 1, since the first element is written unconditionally.
std::vector<Sample> firImpulse(size_t n)
{
    std::vector<Sample> x(n, 0);
    x[0] = 1;
    return x;
}

TEST(FIR, ParsingOfTapLists)
{
    // items counts the pieces between commas and converted those that parse as numbers. A piece
    // that fails is dropped and later taps move up: "1, 2, x, 3" becomes 1, 2, 3. A space before a
    // comma spoils its piece, so "1 ,2" leaves just the 2. even is true when the taps at indices
    // 2, 4 and so on are 0; index 0 does not matter.
    const struct {
        const char* text;
        size_t items;
        size_t converted;
        uint16_t order;
        bool even;
        std::vector<Sample> response;  // to an firImpulse
    } cases[] = {
        {"1", 1, 1, 0, true, {1, 0}},
        {"1, 2, x, 3", 4, 3, 2, false, {1, 2, 3, 0}},
        {"1 ,2", 2, 1, 0, true, {2, 0}},
        {"0.25, 0.5, 0.25", 3, 3, 2, false, {0.25, 0.5, 0.25, 0}},
        {"1, 0.5, 0, 0.25", 4, 4, 3, true, {1, 0.5, 0, 0.25, 0}},
        {"1, 0.5, 0.1, 0.25", 4, 4, 3, false, {1, 0.5, 0.1, 0.25, 0}},
        {"1, 0, 0, 0, 2", 5, 5, 4, false, {1, 0, 0, 0, 2, 0}},
        {"1, 0.5", 2, 2, 1, true, {1, 0.5, 0}},
        {"  0.5, -1, 0, 2, 0, 3  ", 6, 6, 5, true, {0.5, -1, 0, 2, 0, 3, 0}},
        {"", 1, 0, 0, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ModuleBench bench(44100, 64);
        FIR& fir = bench.load(new FIR);
        // Must exist before the list is set, because the parser logs its counts during that call.
        LogCapture log;
        setZeroes(bench, fir, c.text);
        EXPECT_TRUE(log.contains(" num tokens:" + std::to_string(c.items)));
        EXPECT_TRUE(log.contains(", new table of " + std::to_string(c.converted) +
                                 " zeroes. EvenZeros opt:" + (c.even ? "1" : "0")));
        EXPECT_EQ(fir.order(), c.order);
        EXPECT_EQ(fir.evenZeros(), c.even);
        bench.setInput(0, firImpulse(64));
        bench.runBlocks(1);
        // The response to an impulse is the tap list itself. The extra 0 closing each row checks
        // that nothing follows the last tap.
        for (size_t i = 0; i < c.response.size(); ++i)
            EXPECT_DOUBLE_EQ(bench.output(0)[i], c.response[i]) << i;
        // The delay may be a half sample: order 5 gives 2.5.
        for (Sample v : bench.output(1))
            ASSERT_EQ(v, c.order * 0.5);
    }
}

TEST(FIR, GainDividesTheInput)
{
    ModuleBench bench(44100, 64);
    FIR& fir = bench.load(new FIR);
    bench.setParameter(2, 2);
    setZeroes(bench, fir, "1");
    bench.setInputConstant(0, 0.8);
    bench.runBlocks(1);
    // A gain of 2 halves the signal, 0.8 to 0.4. The input is rounded to Sample before scaling, in
    // the same order as in the module, so that the comparison can be exact.
    EXPECT_EQ(bench.output(0)[5], static_cast<Sample>(static_cast<Sample>(0.8) * 0.5));
    EXPECT_EQ(bench.output(1)[5], 0);
}

TEST(FIR, SilentUntilAListIsInstalledWhichTheNextBlockTakes)
{
    ModuleBench bench(44100, 64);
    FIR& fir = bench.load(new FIR);
    bench.setInputConstant(0, 1);
    bench.runBlocks(1);
    for (size_t pin : {0, 1})
        for (Sample v : bench.output(pin))
            ASSERT_EQ(v, 0);

    setZeroes(bench, fir, "1, 1, 1");
    bench.clearOutputs();
    bench.runBlocks(1);
    // The first output is 1 and not 3, so the ones fed in before the list existed are not in the
    // history. From the third sample on the three taps add up to 3.
    EXPECT_EQ(bench.output(0)[0], 1);
    EXPECT_EQ(bench.output(0)[5], 3);
    for (Sample v : bench.output(1))
        ASSERT_EQ(v, 1.0);
}

TEST(FIR, StepRunsMatchBlocksAndStopClearsTheHistory)
{
    ModuleBench blocks(44100, 32), steps(44100, 32);
    FIR& a = blocks.load(new FIR);
    FIR& b = steps.load(new FIR);
    // Tap 2 is 0.1, so this list does not qualify for the even-zeros path.
    setZeroes(blocks, a, "0.3, -0.2, 0.1, 0.7");
    setZeroes(steps, b, "0.3, -0.2, 0.1, 0.7");
    std::vector<Sample> x(96);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<Sample>((i * 37 % 11) / 11.0 - 0.5);
    blocks.setInput(0, x);
    steps.setInput(0, x);
    ModuleBench::runBoth(blocks, steps, 3);
    ModuleBench::expectSameOutputs(blocks, steps);
    // Guards against two silent outputs passing as equal.
    EXPECT_NE(blocks.output(0)[50], 0);

    // With four taps, the last three inputs would otherwise still sound in the first three samples
    // after the restart.
    a.stop();
    a.start();
    blocks.clearOutputs();
    blocks.setInput(0, {});
    blocks.runBlocks(1);
    for (Sample v : blocks.output(0))
        ASSERT_EQ(v, 0);
}

TEST(FIR, TooManyTapsAreRefusedAndTheOldListStays)
{
    ModuleBench bench(44100, 64);
    FIR& fir = bench.load(new FIR);
    setZeroes(bench, fir, "0.5, 0.25");
    std::string text = "1";
    // Adds kMaxTaps zeros to the leading 1, one tap more than allowed.
    for (size_t i = 1; i < FIR::kMaxTaps + 1; ++i)
        text += ",0";
    LogCapture log;
    setZeroes(bench, fir, text);
    EXPECT_TRUE(log.contains("refused"));
    // The order of the earlier two-tap list, so the refusal left it installed.
    EXPECT_EQ(fir.order(), 1);

    // Exactly 65536 taps are accepted: order 65535.
    text.resize(text.size() - 2);
    // 65535 is also the largest value a uint16_t can hold, so one more tap would not fit an order
    // of that type.
    setZeroes(bench, fir, text);
    EXPECT_EQ(fir.order(), 65535);
}

TEST(FIR, OscSetsTheList)
{
    ModuleBench bench(44100, 64);
    FIR& fir = bench.load(new FIR);
    std::vector<std::string> methods;
    fir.getOSCMethods(methods);
    EXPECT_EQ(methods.back(), "zeroes_set");
    std::string help;
    EXPECT_TRUE(fir.getOSCMethodHelp("zeroes_set", help));
    EXPECT_EQ(help, "Set the list of zeroes:\n[string]");

    OSCArgument text;
    text.type = OSCArgument::String;
    text.stringValue = "0.5, 0.5";
    fir.oscMessage("/patch/FIR_1/zeroes_set", {text});
    EXPECT_EQ(fir.getParameter(1)->getStringValue(), "0.5, 0.5");
    // The second text is empty, yet the order becomes 1, so the command takes the list from the
    // parameter the message has just set.
    fir.executeCommand("FIR_setZeroes", "");
    EXPECT_EQ(fir.order(), 1);

    OSCArgument number;
    number.type = OSCArgument::Float;
    fir.oscMessage("/patch/FIR_1/zeroes_set", {number});
    // An argument that is not a string still replaces the list text, with an empty one.
    EXPECT_EQ(fir.getParameter(1)->getStringValue(), "");
}

} // namespace
} // namespace tarvik
