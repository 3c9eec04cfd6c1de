/*
 * Checks which list entry an index signal selects and when a changed list or a new shuffle reaches
 * the output. The tests set the list as text, feed the Index input and read ValueOut and CountOut
 * from the bench. Recorded outputs keep growing over the blocks, so with blocks of 8 samples,
 * position 8 is the first sample of the second block. The constructor argument is 0 for the signal
 * tests and 1 for the one that works with discrete events.
 */
#include "modules/param/lists/IndexedValueList.h"

#include "modules/param/lists/ListTestSupport.h"
#include "modules/param/lists/ValueListText.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace indexed_list_test {

using list_test::setText;
using list_test::textOf;
using test::ModuleBench;

const double kInf = std::numeric_limits<double>::infinity();

TEST(IndexedValueList, IndexSelectsTheEntry)
{
    // Indices are cut toward zero: 2.99 picks entry 2 (value 7) and -0.7 picks entry 0 (value 5).
    // Indices outside the three entries, infinity and NaN give 0. 4294967297 is 2^32 + 1, which
    // would pass for index 1 if it were cut to 32 bits.
    const std::vector<Sample> index{0, 2.99, 3, -0.7, -1, 1, static_cast<Sample>(kInf), static_cast<Sample>(std::nan("")),
                                    static_cast<Sample>(4294967297.0), 1};
    const std::vector<Sample> expected{5, 7, 0, 5, 0, 6, 0, 0, 0, 6};
    // The same input must give the same output sample by sample and block by block.
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "steps" : "blocks");
        ModuleBench bench(48000, 16);
        IndexedValueList& list = bench.load(new IndexedValueList(0));
        setText(list, IndexedValueList::Values, "5;6;7");
        bench.setInput(IndexedValueList::Index, index);
        if (steps)
            bench.runSamples(16);
        else
            bench.runBlocks(1);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(bench.output(IndexedValueList::ValueOut)[i], expected[i]) << i;
            EXPECT_EQ(bench.output(IndexedValueList::CountOut)[i], 3) << i;
        }
    }
}

TEST(IndexedValueList, NewValuesReachAHeldIndexAtOnce)
{
    ModuleBench bench(48000, 8);
    IndexedValueList& list = bench.load(new IndexedValueList(0));
    setText(list, IndexedValueList::Values, "5;6;7");
    // The index stays at 1 for the whole test, so a change of output can only come from a new
    // list.
    bench.setInputConstant(IndexedValueList::Index, 1);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), 6);
    setText(list, IndexedValueList::Values, "8;9");
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[8], 9);
    EXPECT_EQ(bench.output(1)[8], 2);
    setText(list, IndexedValueList::Values, "");
    bench.runBlocks(1);
    // With no entries left, both the value and the count fall to 0.
    EXPECT_EQ(bench.output(0)[16], 0);
    EXPECT_EQ(bench.output(1)[16], 0);
}

// A new order reaches the output only when the index moves.
TEST(IndexedValueList, ShuffleWaitsForTheIndexToMove)
{
    ModuleBench bench(48000, 8);
    IndexedValueList& list = bench.load(new IndexedValueList(0));
    setText(list, IndexedValueList::Values, "1;2;3;4;5;6;7;8;9;10;11;12");
    bench.setParameter(IndexedValueList::UseShuffled, 1);
    std::vector<Sample> index(24, 0);
    // The index is 0 through the first two blocks and moves to 1 on sample 16, the start of the
    // third.
    for (size_t i = 16; i < 24; ++i)
        index[i] = 1;
    bench.setInput(IndexedValueList::Index, index);
    bench.runBlocks(1);
    const Sample held = bench.output(0)[7];
    const std::vector<double> before = readValueListText(textOf(list, IndexedValueList::ShuffledVersion));
    EXPECT_EQ(held, before[0]);
    // A shuffle can leave the same entry in front. Pressing until the front entry differs makes
    // the held value distinguishable from the new order.
    while (readValueListText(textOf(list, IndexedValueList::ShuffledVersion))[0] == before[0])
        bench.setParameter(IndexedValueList::Shuffle, 1);
    const std::vector<double> after = readValueListText(textOf(list, IndexedValueList::ShuffledVersion));
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0)[15], held);
    EXPECT_EQ(bench.output(0)[16], after[1]);
}

#ifdef NODLET_DISCRETE
TEST(IndexedValueList, DiscreteAnswersValueEventsAndReportsTheCount)
{
    ModuleBench bench(48000, 8);
    IndexedValueList& list = bench.load(new IndexedValueList(1));
    setText(list, IndexedValueList::Values, "5;6;7");
    bench.addDiscrete(0, 1, 2.99);
    bench.addDiscrete(0, 2, 3);
    bench.addDiscrete(0, 3, -0.7);
    bench.addDiscrete(0, 4, 1, 5);
    bench.addDiscrete(0, 5, std::nan(""));
    bench.addDiscrete(0, 6, -kInf);
    bench.runBlocks(3);
    std::vector<std::pair<uint32_t, double>> got;
    for (const DiscreteEvent& e : bench.discreteOutput(IndexedValueList::ValueOut))
        got.emplace_back(e.offset, e.value);
    // Only 2.99 and -0.7 get an answer, entries 2 and 0. The out-of-range 3, NaN and minus
    // infinity send nothing, where the signal form would put out 0.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, double>>{{1, 7}, {3, 5}}));
    ASSERT_EQ(bench.discreteOutput(IndexedValueList::CountOut).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(IndexedValueList::CountOut)[0].offset, 0u);
    setText(list, IndexedValueList::Values, "1;2");
    bench.runBlocks(2);
    // The count was sent once for the first three blocks and goes out again only after the list
    // changed.
    ASSERT_EQ(bench.discreteOutput(IndexedValueList::CountOut).size(), 2u);
    EXPECT_EQ(bench.discreteOutput(IndexedValueList::CountOut)[1].value, 2);
}
#endif

} // namespace indexed_list_test
} // namespace tarvik
