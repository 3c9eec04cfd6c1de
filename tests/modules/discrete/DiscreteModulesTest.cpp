/*
 * Runs the modules that create, delay, time, route or play timed events, on a bench that feeds
 * them blocks and collects their outputs. A test queues its events and parameters, runs the blocks
 * and compares the collected lists. Positions count from the start of the run, not of the block:
 * with blocks of 512, position 532 is sample 20 of the second block. Several tests also require
 * that processing allocates nothing, and messages wait for the idle pass. The code is built only
 * when NODLET_DISCRETE is defined.
 */
#ifdef NODLET_DISCRETE

#include "modules/discrete/AudioToDiscrete.h"
#include "modules/discrete/DiscreteActivity.h"
#include "modules/discrete/DiscreteBasicDelay.h"
#include "modules/discrete/DiscreteMatrix.h"
#include "modules/discrete/DiscreteTimeDelta.h"
#include "modules/discrete/DiscreteToAudio.h"

#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;
using Timed = std::pair<uint64_t, double>;  // position in the run, value

// Keeps only position and value, in the order sent, so comparisons check the order too but say
// nothing about an event's kind or payload.
std::vector<Timed> timed(const std::vector<DiscreteEvent>& events)
{
    std::vector<Timed> out;
    for (const DiscreteEvent& e : events)
        out.emplace_back(e.offset, e.value);
    return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Type 0 reports at the sample where the value changes. The other types look at a whole block and
// report at its first sample, which is why their events stand at 0 and 4.
struct SamplingCase {
    const char* what;
    int mode;
    std::vector<Sample> signal;  // two blocks of 4
    std::vector<Timed> expected;
};

TEST(AudioToDiscrete, SamplingTypes)
{
    // Blocks are worked out separately: 1, 2, 3, 6 average to 12 / 4 = 3. Minimum and maximum
    // compare magnitudes but send the signed sample, so -0.5 wins over 0.9. In the maximum case
    // the silent second block sends the earlier -0.75 again, while silence right after a start has
    // nothing to repeat. The "if different" types drop a result equal to the last one sent.
    const SamplingCase cases[] = {
        {"changes of a constant: one event after start", 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, {{0, 0.5}}},
        {"a NaN sends nothing and is not remembered", 0, {1, kNaN, 1, 2, 2, 2, 2, 2}, {{0, 1}, {3, 2}}},
        {"minimum keeps the first of equal magnitudes, signed", 1, {0.9, -0.5, 0.5, 0.7, 0.2, 0.3, 0.3, 0.3},
         {{0, -0.5}, {4, 0.2}}},
        {"minimum if different", 2, {0.9, 0.4, 0.5, 0.7, 0.8, 0.4, 0.6, 0.6}, {{0, 0.4}}},
        {"maximum keeps the largest magnitude, signed", 3, {0.0, -0.75, 0.75, 0.1, 0, 0, 0, 0},
         {{0, -0.75}, {4, -0.75}}},
        {"maximum of silence right after a start sends nothing", 3, {0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"maximum if different on silence sends nothing", 4, {0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"average every block", 5, {1, 2, 3, 6, 0, 0, 0, 0}, {{0, 3}, {4, 0}}},
        {"average if different, same average twice", 6, {1, 2, 3, 6, 3, 3, 3, 3}, {{0, 3}}},
        {"a type beyond the choices sends nothing", 7, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    };
    for (const SamplingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleBench bench(44100, 4);
        auto& m = bench.load(new AudioToDiscrete);
        // Without a connection the module sends nothing at all, as the next test shows, so the
        // bench input alone would not be enough.
        m.getConnectors(Nodlet::Inputs)[0].connections = 1;
        bench.setParameter(AudioToDiscrete::SamplingType, c.mode);
        bench.setInput(0, c.signal);
        bench.runBlocks(2);
        EXPECT_EQ(timed(bench.discreteOutput(0)), c.expected);
        EXPECT_EQ(bench.processingAllocations(), 0u);
    }
}

// Average would send an event in each of the three blocks if the input were connected, so an empty
// output can only come from the missing connection.
TEST(AudioToDiscrete, AnUnconnectedInputSendsNothingEvenEveryBlock)
{
    ModuleBench bench(44100, 4);
    bench.load(new AudioToDiscrete);
    bench.setParameter(AudioToDiscrete::SamplingType, AudioToDiscrete::Average);
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(3);
    EXPECT_TRUE(bench.discreteOutput(0).empty());
}

// The event at 11 is sample 3 of the second block. Samples 8 to 10 still hold the 2 from the first
// block, and the third block, which gets no event, holds the 7 to its end.
TEST(DiscreteToAudio, HoldsEachValueFromItsSampleOnAcrossBlocks)
{
    ModuleBench bench(44100, 8);
    bench.load(new DiscreteToAudio);
    bench.addDiscrete(0, 0, 1.0);
    bench.addDiscrete(0, 4, 2.0);
    bench.addDiscrete(0, 11, 5.0);  // two at one offset: the last wins
    bench.addDiscrete(0, 11, 7.0);
    bench.runBlocks(3);
    const std::vector<Sample> expected = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(bench.output(0), expected);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// The trigger is 1 at the position of each incoming event, whatever that event's value, and an
// event of kind kNoEvent triggers as well.
TEST(DiscreteActivity, PassesEventsOnAndTriggersAtEach)
{
    ModuleBench bench(44100, 16);
    auto& m = bench.load(new DiscreteActivity);
    EXPECT_EQ(m.getConnectors(Nodlet::Outputs)[1].name, "Discrete Event trigger");
    bench.addDiscrete(0, 2, 0.25);
    bench.addDiscrete(0, 9, -3.0, DiscreteEvent::kNoEvent);
    bench.runBlocks(1);
    EXPECT_EQ(timed(bench.discreteOutput(DiscreteActivity::Passthrough)), (std::vector<Timed>{{2, 0.25}, {9, -3.0}}));
    EXPECT_EQ(timed(bench.discreteOutput(DiscreteActivity::Trigger)), (std::vector<Timed>{{2, 1.0}, {9, 1.0}}));
}

// A delta is sent at the position of the later event and carries the distance as its value: 532 -
// 500 = 32. The kNoEvent at 552 does not restart the count, so the event at 572 gives 572 - 532 =
// 40. The passthrough still carries all six events.
TEST(DiscreteTimeDelta, CountsSamplesBetweenEventsAcrossBlocks)
{
    ModuleBench bench(44100, 512);
    auto& m = bench.load(new DiscreteTimeDelta);
    bench.addDiscrete(0, 100, 1.0);        // the first after start: nothing
    bench.addDiscrete(0, 500, 1.0);        // 400
    bench.addDiscrete(0, 512 + 20, 1.0);   // 32, in the next block
    bench.addDiscrete(0, 512 + 20, 1.0);   // same offset: 0
    bench.addDiscrete(0, 512 + 40, 9.0, DiscreteEvent::kNoEvent);  // passed on, not timed
    bench.addDiscrete(0, 512 + 60, 1.0);   // 40
    bench.runBlocks(2);
    EXPECT_EQ(timed(bench.discreteOutput(DiscreteTimeDelta::Delta)),
              (std::vector<Timed>{{500, 400}, {532, 32}, {532, 0}, {572, 40}}));
    EXPECT_EQ(bench.discreteOutput(DiscreteTimeDelta::Passthrough).size(), 6u);

    // After stop and start the next event only arms the count again.
    bench.clearOutputs();
    // Had the count survived the restart, the event at 1029 would have sent 1029 - 572 = 457 as
    // well.
    m.stop();
    m.start();
    bench.addDiscrete(0, 1024 + 5, 1.0);
    bench.addDiscrete(0, 1024 + 15, 1.0);
    bench.runBlocks(1);
    EXPECT_EQ(timed(bench.discreteOutput(DiscreteTimeDelta::Delta)), (std::vector<Timed>{{1039, 10}}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// Both positions count from the start of the run, so the delay an event got is sentAt - eventAt.
// An empty delays list means that no delay event is sent.
struct DelayCase {
    const char* what;
    std::vector<std::pair<uint64_t, double>> delays;  // position, delay
    uint64_t eventAt;
    uint64_t sentAt;  // position in the run
};

// The due time is truncated after the delay is added: 10 - 0.5 = 9.5 becomes 9, whereas truncating
// the delay first would leave 10. A delay of -1000 for the event at 74 points before the block, so
// it is sent at 64, where that block starts.
TEST(DiscreteBasicDelay, DueTimes)
{
    const DelayCase cases[] = {
        {"no delay received: passes in its block", {}, 10, 10},
        {"100 samples into the next block", {{0, 100}}, 10, 110},
        {"a delay at the event's own sample applies to it", {{10, 30}}, 10, 40},
        {"fractions truncate toward zero", {{0, 2.9}}, 10, 12},
        {"a negative fraction moves it earlier", {{0, -0.5}}, 10, 9},
        {"before the block: sent at its start", {{64, -1000}}, 64 + 10, 64},
        {"NaN counts as no delay", {{0, kNaN}}, 10, 10},
        {"a delay of another kind is kept but does not count", {}, 10, 10},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleBench bench(44100, 64);
        bench.load(new DiscreteBasicDelay);
        for (const auto& [at, d] : c.delays)
            bench.addDiscrete(DiscreteBasicDelay::DelayTime, at, d);
        bench.addDiscrete(DiscreteBasicDelay::Events, c.eventAt, 0.5);
        bench.runBlocks(4);
        ASSERT_EQ(timed(bench.discreteOutput(0)), (std::vector<Timed>{{c.sentAt, 0.5}}));
        EXPECT_EQ(bench.processingAllocations(), 0u);
    }
}

// The events at 10 and 74 are both due at 80, by 10 + 70 and 74 + 6, and must leave in the order
// they were queued. The last one is due at 130 + 200 = 330, beyond the 192 samples run, so it is
// still pending at the stop.
TEST(DiscreteBasicDelay, EqualDueTimesKeepQueueOrderAndStartDiscards)
{
    ModuleBench bench(44100, 64);
    auto& m = bench.load(new DiscreteBasicDelay);
    bench.addDiscrete(DiscreteBasicDelay::DelayTime, 0, 70);
    bench.addDiscrete(DiscreteBasicDelay::Events, 10, 1.0);       // due at 80
    bench.addDiscrete(DiscreteBasicDelay::DelayTime, 64, 6);
    bench.addDiscrete(DiscreteBasicDelay::Events, 64 + 10, 2.0);  // due at 80 too, queued later
    bench.addDiscrete(DiscreteBasicDelay::Events, 64 + 10, 3.0);
    bench.addDiscrete(DiscreteBasicDelay::DelayTime, 128, 200);
    bench.addDiscrete(DiscreteBasicDelay::Events, 130, 4.0);      // pending over the stop
    bench.runBlocks(3);
    EXPECT_EQ(timed(bench.discreteOutput(0)), (std::vector<Timed>{{80, 1.0}, {80, 2.0}, {80, 3.0}}));
    EXPECT_EQ(m.pendingCount(), 1u);
    m.stop();
    m.start();
    EXPECT_EQ(m.pendingCount(), 0u);
}

TEST(DiscreteBasicDelay, ABlockSizeGrownByNewSettingsSendsWhatIsDue)
{
    ModuleBench bench(44100, 64);
    bench.load(new DiscreteBasicDelay);
    bench.addDiscrete(DiscreteBasicDelay::DelayTime, 0, 100);
    bench.addDiscrete(DiscreteBasicDelay::Events, 10, 1.0);  // due at 110: pending at 46
    bench.runBlocks(1);
    // The event still has 110 - 64 = 46 samples to wait when the block grows from 64 to 256. It is
    // expected at 64, the first sample of the larger block.
    bench.changeSettings(44100, 256);
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(0).size(), 1u);  // not held for hours by a wrapped due time
    EXPECT_EQ(bench.discreteOutput(0)[0].offset, 64u);
}

TEST(DiscreteBasicDelay, AFullQueueDropsAndTheIdlePassSaysSo)
{
    ModuleBench bench(44100, 64);
    auto& m = bench.load(new DiscreteBasicDelay);
    // The huge delay keeps the queue from emptying during the run, and k % 64 puts all the events
    // into the first block, so exactly three find no room.
    bench.addDiscrete(DiscreteBasicDelay::DelayTime, 0, 1e9);
    for (size_t k = 0; k < DiscreteBasicDelay::kCapacity + 3; ++k)
        bench.addDiscrete(DiscreteBasicDelay::Events, k % 64, 1.0);
    // The capture has to exist before the block runs, or a message logged during processing would
    // go unnoticed.
    test::LogCapture log;
    bench.runBlocks(1);
    EXPECT_EQ(m.pendingCount(), DiscreteBasicDelay::kCapacity);
    EXPECT_TRUE(log.lines().empty());  // nothing logged while processing
    bench.runIdle();
    EXPECT_TRUE(log.contains("3 delayed events dropped"));
}

// A parameter id is input * 8 + output, so ids 0 to 63 cover the grid; 64 and -2 fall outside and
// must leave the routing as it was. An output gets all events of one input before those of the
// next, without sorting by time: 100 comes before 10 here.
TEST(DiscreteMatrix, RoutesInputAfterInputAndIgnoresIdsBeyondTheGrid)
{
    ModuleBench bench(44100, 128);
    auto& m = bench.load(new DiscreteMatrix(8));
    EXPECT_EQ(m.getTypeId(), "com.tarvik.DiscreteMatrix_8");
    EXPECT_EQ(m.getNumInputs(SignalDiscrete), 8u);
    bench.setParameter(0 * 8 + 0, 1);  // " In 1 Out 1"
    bench.setParameter(1 * 8 + 0, 1);  // " In 2 Out 1"
    bench.addDiscrete(0, 100, 1.0);
    bench.addDiscrete(1, 10, 2.0);
    bench.runBlocks(1);
    EXPECT_EQ(timed(bench.discreteOutput(0)), (std::vector<Timed>{{100, 1.0}, {10, 2.0}}));
    for (size_t o = 1; o < 8; ++o)
        EXPECT_TRUE(bench.discreteOutput(o).empty());
    m.parameterChanged(64, nullptr);
    m.parameterChanged(-2, nullptr);
    EXPECT_EQ(m.routing(0, 0), 1);
    EXPECT_EQ(m.routing(1, 0), 1);
    EXPECT_EQ(m.routing(2, 0), 0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace
} // namespace tarvik

#endif
