/*
 * Covers the value list from its text format up to the playing module. The first tests call the
 * text reader and writer, the index conversion and the shuffler directly. The later ones load a
 * NodletValueList, set its text, send trigger pulses and read outputs, position or entry order.
 * Input pulses are placed on a time line that runs on over the blocks, so a test that continues
 * after a block puts its next pulse beyond the samples already played. Saving and reloading are
 * played through with a second module in a second bench.
 */
#include "modules/param/lists/NodletValueList.h"

#include "modules/param/SignalIndex.h"
#include "modules/param/lists/ListShuffler.h"
#include "modules/param/lists/ValueListText.h"
#include "modules/param/lists/ListTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvik {
namespace value_list_test {

using list_test::pulses;
using list_test::setText;
using list_test::textOf;
using test::ModuleBench;

TEST(ValueListText, ReadsTheListText)
{
    // A comma reads as a decimal point and D as an exponent mark, so -2D1 is -20. Entries that are
    // not numbers are skipped, and duplicates stay. Blanks may come before a number or at the end
    // of the text, but one before a semicolon drops the entry: "1 ;2" gives only 2. A bare line
    // break does not separate entries.
    const struct {
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {"1,5", {1.5}},
        {"2e3", {2000}},
        {"1;2;", {1, 2}},
        {"1;2;;", {1, 2}},
        {"  1; 2;\n3 ", {1, 2, 3}},
        {"1 ;2", {2}},
        {"1\n2", {}},
        {"a;-4.5;x7;+.5", {-4.5, 0.5}},
        {"", {}},
        {";", {}},
        {"3;3;-2D1", {3, 3, -20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readValueListText(c.text), c.values) << '"' << c.text << '"';
}

TEST(ValueListText, ShuffledTextHasSixDigitsAndAFinalSemicolon)
{
    // Six significant digits, so 1234567 becomes 1.23457e+06. An empty list writes no semicolon
    // either.
    EXPECT_EQ(writeShuffledText({0.1, 1.0 / 3.0, 2, 1234567}), "0.1;0.333333;2;1.23457e+06;");
    EXPECT_EQ(writeShuffledText({}), "");
}

TEST(ValueListText, ShuffledTextReadsBackTheExactEntries)
{
    const std::vector<double> values{1.0 / 3.0, 0.1234567, 1.0 / 3.0, 7};
    std::vector<double> order;
    // The text only gives the order. Its rounded entries are matched to the full values, so
    // 0.333333 brings back 1.0 / 3.0, as often as the list holds it.
    ASSERT_TRUE(readShuffledText("7;0.333333;0.123457;0.333333;", values, order));
    EXPECT_EQ(order, (std::vector<double>{7, 1.0 / 3.0, 0.1234567, 1.0 / 3.0}));
    // One entry too few, a second 7 in place of a second 0.333333, and no numbers.
    for (const char* bad : {"7;0.333333;0.123457;", "7;0.333333;0.123457;7;", "x;y;z;w;"})
        EXPECT_FALSE(readShuffledText(bad, values, order)) << bad;
    // A failed read empties the result, which still held four entries from the successful call.
    EXPECT_TRUE(order.empty());
}

TEST(SignalIndex, BoundedTo32Bits)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is cut toward zero, so -0.7 is index 0 and -1.2 is -1. 2147483647.5 still fits
    // as the largest 32-bit integer, while 2^32 and values that are not finite give
    // kNoSignalIndex.
    const struct {
        double x;
        int64_t index;
    } cases[] = {{2.99, 2},          {-0.7, 0},       {-1.2, -1}, {2147483647.5, 2147483647}, {4294967296.0, kNoSignalIndex},
                 {-3e10, kNoSignalIndex}, {inf, kNoSignalIndex}, {-inf, kNoSignalIndex}, {std::nan(""), kNoSignalIndex}};
    for (const auto& c : cases)
        EXPECT_EQ(indexFromSignal(c.x), c.index) << c.x;
}

// The shared generator repeats from its seed: the same orders in every run.
TEST(ValueListText, ShufflesRepeatFromTheSeed)
{
    // The generator is shared by its users, so without a restart the first order would depend on
    // the shuffles made before this test.
    ListShuffler::restartForTests();
    std::vector<double> first{1, 2, 3, 4, 5, 6, 7, 8};
    ListShuffler::shuffle(first);
    std::vector<double> second{1, 2, 3, 4, 5, 6, 7, 8};
    ListShuffler::shuffle(second);
    ListShuffler::restartForTests();
    std::vector<double> again{1, 2, 3, 4, 5, 6, 7, 8};
    ListShuffler::shuffle(again);
    EXPECT_EQ(again, first);
    // Pins the exact order, so a change of seed, generator or shuffling method shows up here.
    EXPECT_EQ(first, (std::vector<double>{5, 8, 4, 2, 3, 7, 1, 6})) << "the seeded generator's first order";
    // Without a restart in between, the generator runs on and gives another order.
    EXPECT_NE(second, first);
    // Sorting gets the original numbers back, which shows that a shuffle neither loses nor doubles
    // an entry.
    std::vector<double> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The four extended outputs at one sample, in the order of the output pins 0 to 3.
struct Frame {
    Sample value, index, count, wrap;
};

Frame frameAt(const ModuleBench& bench, size_t i)
{
    // at() throws for a sample that was not recorded, so a wrong position fails the test instead
    // of reading past the end.
    return {bench.output(0).at(i), bench.output(1).at(i), bench.output(2).at(i), bench.output(3).at(i)};
}

TEST(ValueList, TriggersStepTheExtendedOutputs)
{
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "steps" : "blocks");
        ModuleBench bench(48000, 8);
        NodletValueList& list = bench.load(new NodletValueList(true, 0));
        setText(list, NodletValueList::Values, "10;20;30");
        // next x2, next (wraps), previous (wraps), reset+next+previous, next held 3 samples
        bench.setInput(NodletValueList::Next, pulses(16, {1, 2, 3, 5, 8, 9, 10}));
        bench.setInput(NodletValueList::Previous, pulses(16, {4, 5}));
        // Sample 5 gets all three triggers at once; they must end on entry 0 with the wrap flag
        // set.
        bench.setInput(NodletValueList::Reset, pulses(16, {5}));
        if (steps)
            bench.runSamples(16);
        else
            bench.runBlocks(2);
        // Samples 8 to 10 step three times, since a held trigger counts on each sample; they also
        // cross into the second block, which must carry the index on. Wrapping sets the flag in
        // both directions, at sample 3 forward from 30 to 10 and at sample 4 back to 30. It lasts
        // one sample and is 0 again at 7.
        const struct {
            size_t at;
            Sample value, index, wrap;
        } expected[] = {{0, 10, 0, 0}, {1, 20, 1, 0}, {2, 30, 2, 0}, {3, 10, 0, 1}, {4, 30, 2, 1},
                        {5, 10, 0, 1}, {7, 10, 0, 0}, {8, 20, 1, 0}, {9, 30, 2, 0}, {10, 10, 0, 1}};
        for (const auto& e : expected) {
            const Frame f = frameAt(bench, e.at);
            EXPECT_EQ(f.value, e.value) << e.at;
            EXPECT_EQ(f.index, e.index) << e.at;
            EXPECT_EQ(f.count, 3) << e.at;
            EXPECT_EQ(f.wrap, e.wrap) << e.at;
        }
    }
}

TEST(ValueList, EmptyListPutsOutZeroAndResetStillWraps)
{
    ModuleBench bench(48000, 8);
    bench.load(new NodletValueList(true, 0));
    bench.setInput(NodletValueList::Next, pulses(8, {1}));
    bench.setInput(NodletValueList::Reset, pulses(8, {3}));
    bench.runBlocks(1);
    EXPECT_EQ(frameAt(bench, 1).value, 0);
    // Stepping an empty list does not wrap; only the reset at sample 3 raises the flag.
    EXPECT_EQ(frameAt(bench, 1).wrap, 0);
    EXPECT_EQ(frameAt(bench, 3).wrap, 1);
    EXPECT_EQ(frameAt(bench, 3).count, 0);
}

TEST(ValueList, ShorterListAndStopBringThePositionBack)
{
    ModuleBench bench(48000, 8);
    NodletValueList& list = bench.load(new NodletValueList(false, 0));
    setText(list, NodletValueList::Values, "1;2;3;4");
    bench.setInput(NodletValueList::Next, pulses(8, {0, 1, 2}));
    bench.runBlocks(1);
    EXPECT_EQ(list.position(), 3u);
    setText(list, NodletValueList::Values, "5;6");
    // Position 3 lies beyond the two new entries, so it returns to 0 while the text is being set,
    // without waiting for a block.
    EXPECT_EQ(list.position(), 0u);
    // Sample 8 opens the second block; the first eight samples have already been played.
    bench.setInput(NodletValueList::Next, pulses(16, {8}));
    bench.runBlocks(1);
    EXPECT_EQ(list.position(), 1u);
    // stop() rewinds to 0 here, but keeps position 1 below, once SavePosition is on.
    list.stop();
    EXPECT_EQ(list.position(), 0u);
    bench.setParameter(NodletValueList::SavePosition, 1);
    bench.setInput(NodletValueList::Next, pulses(24, {16}));
    bench.runBlocks(1);
    list.stop();
    EXPECT_EQ(list.position(), 1u);
}

// The position survives a save and reload only with "Save position" on.
TEST(ValueList, SavedPositionComesBackAfterLoading)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        ModuleBench bench(48000, 8);
        NodletValueList& list = bench.load(new NodletValueList(false, 0));
        setText(list, NodletValueList::Values, "1;2;3");
        bench.setParameter(NodletValueList::SavePosition, save ? 1 : 0);
        bench.setInput(NodletValueList::Next, pulses(8, {0, 1}));
        bench.runBlocks(1);
        // preSave() writes the "position" property only with the option on. Handing that property
        // to the second module takes the place of a file.
        list.preSave();
        EXPECT_EQ(list.hasProperty("position"), save);

        ModuleBench reopened(48000, 8);
        NodletValueList& copy = reopened.load(new NodletValueList(false, 0));
        setText(copy, NodletValueList::Values, "1;2;3");
        reopened.setParameter(NodletValueList::SavePosition, save ? 1 : 0);
        if (save)
            copy.setProperty("position", list.getProperty("position"));
        // Two pulses had moved the first list to position 2, which postLoad() takes over from the
        // property.
        copy.postLoad();
        EXPECT_EQ(copy.position(), save ? 2u : 0u);
        // Past the three entries, negative, not a number, and too big for an integer: the position
        // ends at 0 for these.
        for (const char* bad : {"9", "-1", "x", "99999999999999999999999"}) {
            copy.setProperty("position", bad);
            copy.postLoad();
            EXPECT_EQ(copy.position(), 0u) << bad;
        }
    }
}

// A reloaded patch plays the exact entries in the stored order, even where
// six digits would round them.
TEST(ValueList, ReloadedShuffleKeepsTheExactEntries)
{
    ModuleBench bench(48000, 8);
    NodletValueList& list = bench.load(new NodletValueList(false, 0));
    // Six digits would turn 0.1234567 into 0.123457 and 1234567.8 into 1.23457e+06, so the stored
    // text alone cannot give these entries back.
    setText(list, NodletValueList::Values, "0.1234567;0.7654321;1234567.8;0.5");
    bench.setParameter(NodletValueList::UseShuffled, 1);
    const std::string stored = textOf(list, NodletValueList::ShuffledVersion);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(std::count(stored.begin(), stored.end(), ';'), 4);
    const std::vector<double> order = list.entriesInOrder();

    ModuleBench reopened(48000, 8);
    auto* copy = new NodletValueList(false, 0);
    // The values are set before the bench loads the module, so loading has to take the stored
    // order and must not shuffle again.
    copy->getParameter(NodletValueList::Values)->setValue(std::string("0.1234567;0.7654321;1234567.8;0.5"));
    copy->getParameter(NodletValueList::UseShuffled)->setValue(true);
    copy->getParameter(NodletValueList::ShuffledVersion)->setValue(stored);
    reopened.load(copy);
    EXPECT_EQ(copy->entriesInOrder(), order);
    EXPECT_EQ(textOf(*copy, NodletValueList::ShuffledVersion), stored);
}

TEST(ValueList, ShuffleSwitchAndButton)
{
    ModuleBench bench(48000, 8);
    NodletValueList& list = bench.load(new NodletValueList(false, 0));
    setText(list, NodletValueList::Values, "1;2;3;4;5;6;7;8;9;10");
    bench.setParameter(NodletValueList::Shuffle, 1);
    EXPECT_EQ(textOf(list, NodletValueList::ShuffledVersion), "") << "the button does nothing while off";
    bench.setParameter(NodletValueList::UseShuffled, 1);
    const std::string first = textOf(list, NodletValueList::ShuffledVersion);
    // Whole numbers up to 10 lose nothing at six digits, so here the text can be compared directly
    // with the playing order.
    EXPECT_EQ(readValueListText(first), list.entriesInOrder());
    bench.setParameter(NodletValueList::Shuffle, 1);
    EXPECT_NE(textOf(list, NodletValueList::ShuffledVersion), first);
    bench.setParameter(NodletValueList::UseShuffled, 0);
    // Switching off clears the stored order, and the list plays in its written order again.
    EXPECT_EQ(textOf(list, NodletValueList::ShuffledVersion), "");
    EXPECT_EQ(list.entriesInOrder(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(ValueList, ValueListSetFromOSC)
{
    ModuleBench bench(48000, 8);
    NodletValueList& list = bench.load(new NodletValueList(false, 0));
    OSCArgument text;
    text.type = OSCArgument::String;
    text.stringValue = "0.5;0.25";
    list.oscMessage("/Patch/Value_List_1/value_list_set", {text});
    EXPECT_EQ(list.entriesInOrder(), (std::vector<double>{0.5, 0.25}));
    OSCArgument number;
    number.type = OSCArgument::Int;
    number.intValue = 3;
    list.oscMessage("/Patch/Value_List_1/value_list_set", {number});
    // An argument that is not a string leaves the list empty; the earlier entries are not kept.
    EXPECT_TRUE(list.entriesInOrder().empty());
    std::vector<std::string> methods;
    list.getOSCMethods(methods);
    EXPECT_EQ(methods.back(), "value_list_set");
    std::string help;
    EXPECT_TRUE(list.getOSCMethodHelp("value_list_set", help));
    EXPECT_EQ(help, "Set the value list :\n[string]");
}

#ifdef NODLET_DISCRETE
TEST(ValueList, DiscreteTriggersAndCountReports)
{
    ModuleBench bench(48000, 8);
    NodletValueList& list = bench.load(new NodletValueList(true, 1));
    setText(list, NodletValueList::Values, "10;20;30");
    // Of the five Next events, 0.7 and NaN do not step, while -1, 1 and 1e20 do.
    bench.addDiscrete(NodletValueList::Next, 1, 0.7);
    bench.addDiscrete(NodletValueList::Next, 2, -1);
    bench.addDiscrete(NodletValueList::Next, 3, std::nan(""));
    bench.addDiscrete(NodletValueList::Next, 4, 1);
    bench.addDiscrete(NodletValueList::Next, 5, 1e20);
    bench.addDiscrete(NodletValueList::Reset, 9, 1);
    bench.runBlocks(2);
    std::vector<std::pair<uint32_t, double>> values;
    for (const DiscreteEvent& e : bench.discreteOutput(NodletValueList::ValueOut))
        values.emplace_back(e.offset, e.value);
    // The list starts on 10, steps to 20 and 30, and wraps to 10 at offset 5. The reset at 9 sends
    // 10 again although the value has not changed. Offset 9 lies in the second block, so offsets
    // count from the start of the recording.
    EXPECT_EQ(values, (std::vector<std::pair<uint32_t, double>>{{2, 20}, {4, 30}, {5, 10}, {9, 10}}));
    const auto& counts = bench.discreteOutput(NodletValueList::CountOut);
    ASSERT_EQ(counts.size(), 1u) << "reported once, in the first block";
    EXPECT_EQ(counts[0].value, 3);
    std::vector<uint32_t> wraps;
    for (const DiscreteEvent& e : bench.discreteOutput(NodletValueList::WrapOut))
        wraps.push_back(e.offset);
    // Reported for the wrapping step and for the reset; no event follows when the flag ends.
    EXPECT_EQ(wraps, (std::vector<uint32_t>{5, 9}));
    setText(list, NodletValueList::Values, "1");
    bench.runBlocks(2);
    // The new list adds one more count report, not one for each of the two blocks.
    EXPECT_EQ(bench.discreteOutput(NodletValueList::CountOut).size(), 2u);
}
#endif

} // namespace value_list_test
} // namespace tarvik
