/*
 * Pushes and pops values, MIDI events and discrete events through the three stack modules and
 * checks the order, the sample or offset of each result and the signal for the stack running
 * empty. Inputs are laid out in advance by sample number, then the bench runs and the outputs are
 * read at the same numbers. The order of popping is set by the StackType parameter shared through
 * StackNodlet; tests that leave it alone rely on first in, first out.
 */
#include "modules/param/stacks/DiscreteStack.h"
#include "modules/param/stacks/MIDIStack.h"
#include "modules/param/stacks/SampleStack.h"

#include "modules/param/lists/ListTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace stack_test {

using list_test::pulses;
using test::ModuleBench;

// Samples are 0 except at the listed positions; at() throws for a position outside the n samples.
std::vector<Sample> signal(size_t n, std::initializer_list<std::pair<size_t, Sample>> at)
{
    std::vector<Sample> s(n, 0.0);
    for (const auto& [i, v] : at)
        s.at(i) = v;
    return s;
}

// Pushes 5, 6, 7 at samples 0..2, then pops at 4, 5, 6 (and at 7, empty).
TEST(SampleStack, OrderFollowsTheStackType)
{
    const struct {
        int type;
        std::vector<Sample> popped;
    } cases[] = {{StackNodlet::FIFO, {5, 6, 7}}, {StackNodlet::LIFO, {7, 6, 5}}};
    for (const auto& c : cases)
        for (bool steps : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.type << (steps ? " steps" : " blocks"));
            ModuleBench bench(48000, 8);
            bench.load(new SampleStack);
            bench.setParameter(StackNodlet::StackType, c.type);
            bench.setInput(SampleStack::ValueIn, signal(8, {{0, 5}, {1, 6}, {2, 7}, {3, 9}}));
            // Only a value of exactly 1 acts here. At sample 3 the push input is 0.999 and the pop
            // input 2.0: had the push worked, the 9 would show up, and had the pop worked, the
            // first value would be gone before sample 4.
            bench.setInput(SampleStack::PushIn, signal(8, {{0, 1}, {1, 1}, {2, 1}, {3, 0.999}}));
            bench.setInput(SampleStack::PopIn, signal(8, {{4, 1}, {5, 1}, {6, 1}, {7, 1}, {3, 2.0}}));
            if (steps)
                bench.runSamples(8);
            else
                bench.runBlocks(1);
            // Takes samples 4 to 6. Both iterators must belong to one vector, which holds because
            // ValueOut is output 0.
            const std::vector<Sample> out(bench.output(SampleStack::ValueOut).begin() + 4, bench.output(0).end() - 1);
            EXPECT_EQ(out, c.popped);
            EXPECT_EQ(bench.output(SampleStack::ValueOut)[7], 0);
            // The signal comes with the pop that takes the last value, at 6. The pop at 7 finds
            // nothing, puts out 0 and does not signal again.
            EXPECT_EQ(bench.output(SampleStack::EmptyOut), pulses(8, {6}));
        }
}

TEST(SampleStack, PopComesBeforePushInOneSample)
{
    ModuleBench bench(48000, 8);
    SampleStack& stack = bench.load(new SampleStack);
    bench.setInput(SampleStack::ValueIn, signal(8, {{1, 3}, {2, 4}}));
    bench.setInput(SampleStack::PushIn, pulses(8, {1, 2}));
    // At sample 1 the pop finds the stack empty and then 3 is pushed. At sample 2 the pop returns
    // 3 and signals empty before 4 goes in, so one value is held at the end. With the push first,
    // sample 1 would already give 3.
    bench.setInput(SampleStack::PopIn, pulses(8, {1, 2}));
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(SampleStack::ValueOut), signal(8, {{2, 3}}));
    EXPECT_EQ(bench.output(SampleStack::EmptyOut), pulses(8, {2}));
    EXPECT_EQ(stack.held(), 1u);
}

// FIFO holding 1, 2, 3; switched to LIFO, 4 pushed: 4, 1, 2, 3.
TEST(SampleStack, ChangingTheTypeMovesNothingHeld)
{
    ModuleBench bench(48000, 16);
    bench.load(new SampleStack);
    // The inputs span two blocks of 16, so the type can be changed between them while 1, 2 and 3
    // are held. The 4 at sample 16 is the first push under the new type.
    bench.setInput(SampleStack::ValueIn, signal(32, {{0, 1}, {1, 2}, {2, 3}, {16, 4}}));
    bench.setInput(SampleStack::PushIn, pulses(32, {0, 1, 2, 16}));
    bench.setInput(SampleStack::PopIn, pulses(32, {17, 18, 19, 20}));
    bench.runBlocks(1);
    bench.setParameter(StackNodlet::StackType, StackNodlet::LIFO);
    bench.runBlocks(1);
    const std::vector<Sample>& out = bench.output(SampleStack::ValueOut);
    // The change turns nothing round: the held values still come out as 1, 2, 3, and only the new
    // one goes in front of them.
    EXPECT_EQ(std::vector<Sample>(out.begin() + 17, out.begin() + 21), (std::vector<Sample>{4, 1, 2, 3}));
}

// The storage is made with the module; a held push input past the capacity
// drops and counts instead of growing.
TEST(SampleStack, PushesBeyondTheCapacityAreDroppedAndCounted)
{
    ModuleBench bench(48000, 4096);
    SampleStack& stack = bench.load(new SampleStack);
    bench.setInputConstant(SampleStack::PushIn, 1.0);
    bench.setInputConstant(SampleStack::ValueIn, 0.5);
    // One block more than the whole blocks in the capacity always pushes past it, whether or not
    // the capacity is a multiple of 4096.
    const size_t blocks = SampleStack::kCapacity / 4096 + 1;
    bench.runBlocks(blocks);
    EXPECT_EQ(stack.held(), SampleStack::kCapacity);
    EXPECT_EQ(stack.droppedPushes(), blocks * 4096 - SampleStack::kCapacity);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(MIDIStack, PushTakesTheEventsOfItsOwnSample)
{
    ModuleBench bench(48000, 64);
    MIDIStack& stack = bench.load(new MIDIStack);
    bench.setParameter(StackNodlet::StackType, StackNodlet::LIFO);
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.addMIDI(0, 10, 0x90, 64, 90);
    bench.addMIDI(0, 11, 0x90, 67, 80);
    // The event at 11 has no push and is not stored, and the push at 12 has no event and stores
    // nothing. So only the two notes of sample 10 are held.
    bench.setInput(MIDIStack::PushIn, pulses(64, {10, 12}));
    bench.setInput(MIDIStack::PopIn, pulses(64, {30, 40, 50}));
    bench.runBlocks(1);
    const std::vector<MIDIEvent>& out = bench.midiOutput(0);
    // Each event is an entry of its own, so one pop gives one event. The notes went in as 60, 64
    // and come out reversed, at the offsets of the pops; the third pop finds nothing and puts out
    // nothing.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].data1, 64);
    EXPECT_EQ(out[0].offset, 30);
    EXPECT_EQ(out[1].data1, 60);
    EXPECT_EQ(out[1].offset, 40);
    EXPECT_EQ(bench.output(MIDIStack::EmptyOut), pulses(64, {40}));
    EXPECT_EQ(stack.held(), 0u);
}

#ifdef NODLET_DISCRETE
TEST(DiscreteStack, PopsAtTheMomentAndSignalsTheLast)
{
    ModuleBench bench(48000, 64);
    bench.load(new DiscreteStack);
    bench.addDiscrete(DiscreteStack::EventIn, 3, 0.25, 7);
    bench.addDiscrete(DiscreteStack::EventIn, 3, 0.75);
    // This event must not be stored, since the push at its moment has the value 0.5 and not 1.
    bench.addDiscrete(DiscreteStack::EventIn, 4, 9);
    bench.addDiscrete(DiscreteStack::PushIn, 3, 1);
    bench.addDiscrete(DiscreteStack::PushIn, 4, 0.5);
    bench.addDiscrete(DiscreteStack::PopIn, 20, 1);
    // No event arrives at 20, so this push adds nothing beside the pop of the same moment.
    bench.addDiscrete(DiscreteStack::PushIn, 20, 1);
    bench.addDiscrete(DiscreteStack::PopIn, 30, 1);
    bench.addDiscrete(DiscreteStack::PopIn, 40, 1);
    bench.runBlocks(1);
    const std::vector<DiscreteEvent>& out = bench.discreteOutput(DiscreteStack::EventOut);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value, 0.25);
    EXPECT_EQ(out[0].kind, 7) << "stored whole";
    EXPECT_EQ(out[0].offset, 20u);
    EXPECT_EQ(out[1].value, 0.75);
    EXPECT_EQ(out[1].offset, 30u);
    const std::vector<DiscreteEvent>& empty = bench.discreteOutput(DiscreteStack::EmptyOut);
    // Only the pop at 30, which takes the last event, signals; the one at 40 finds the stack empty
    // and stays silent.
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].offset, 30u);
    EXPECT_EQ(empty[0].value, 1.0);
}
#endif

} // namespace stack_test
} // namespace tarvik
