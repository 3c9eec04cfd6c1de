/*
 * Runs clock, gate divider and gate sequencer modules on a ModuleBench and compares the positions
 * of their non-zero output samples with lists worked out by hand. pulsesAt builds inputs from
 * positions and nonZero turns outputs back into positions, so a case reads as sample numbers.
 * expectOnBothPaths drives two instances of a module through the same input, one in blocks and one
 * sample by sample. Other tests drive a bench directly, because they stop and start the module,
 * look at output values or ask for the current step between blocks.
 */
#include "support/ModuleBench.h"

#include "modules/generators/Clocks.h"
#include "modules/generators/GateTrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tarvik::test {
namespace clockandgatetest {

const Sample kNaN = std::numeric_limits<Sample>::quiet_NaN();

// n samples of 0 with value at each listed position.
std::vector<Sample> pulsesAt(size_t n, const std::vector<size_t>& at, Sample value = 1)
{
    // Positions must be below n, as nothing checks them here. An empty list gives plain zeros,
    // which is how a case without resets is written.
    std::vector<Sample> x(n, 0);
    for (size_t i : at)
        x[i] = value;
    return x;
}

// The positions where the signal is not 0.
std::vector<size_t> nonZero(const std::vector<Sample>& y)
{
    std::vector<size_t> at;
    // NaN compares unequal to 0, so a NaN in the output is listed too and shows up as an
    // unexpected position.
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0)
            at.push_back(i);
    return at;
}

// Runs the same setup block by block and step by step; both must give want.
void expectOnBothPaths(const std::function<Nodlet*()>& make, const std::function<void(ModuleBench&)>& setup,
                       const std::vector<size_t>& want, size_t blocks = 2)
{
    // The modules keep state between samples, so make is called once per bench and must return a
    // new object both times. With blocks of 32, the default of two blocks covers positions 0 to
    // 63, matching the inputs of 64 samples.
    ModuleBench a(48000, 32), b(48000, 32);
    a.load(make());
    b.load(make());
    setup(a);
    setup(b);
    ModuleBench::runBoth(a, b, blocks);
    // The block bench alone is held against want; the step bench is covered by having to equal it.
    EXPECT_EQ(nonZero(a.output(0)), want) << "block path";
    ModuleBench::expectSameOutputs(a, b);
}

void connectInput(Nodlet& module, size_t pin)
{
    // Sets the connection count by hand, since no link is made here. It matters to GateClock,
    // which stays shut while its length pin counts as unconnected, even if the pin carries
    // samples.
    module.getConnectors(Nodlet::Inputs)[pin].connections = 1;
}

struct ClockCase {
    const char* what;
    Sample length;
    std::vector<size_t> resets;
    std::vector<size_t> triggers;
};

TEST(TriggerClockModule, TriggersEveryNthSampleAfterARestart)
{
    // A trigger falls on the last sample of its period: with n = 4 the first is at 3. With n = 16
    // and a reset at 20, the trigger due at 31 is dropped, the next comes at 20 + 15 = 35, then
    // 51, and 67 lies past the run.
    const std::vector<ClockCase> cases = {
        {"n = 4", 4, {}, {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63}},
        {"negative length counts by its magnitude", -4, {}, {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63}},
        {"a reset mid-period: the next trigger n - 1 samples later", 16, {20}, {15, 35, 51}},
        {"huge lengths saturate: no trigger", 1e30f, {}, {}},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectOnBothPaths([] { return new TriggerClock(); },
                          [&](ModuleBench& bench) {
                              bench.setParameter(TriggerClock::Activate, 1);
                              bench.setInputConstant(TriggerClock::Length, c.length);
                              bench.setInput(TriggerClock::Reset, pulsesAt(64, c.resets));
                          },
                          c.triggers);
    }
    // Lengths of 0, 0.9 and 1, and NaN, trigger on all 64 samples.
    std::vector<size_t> every(64);
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = i;
    for (Sample length : {Sample(0), Sample(1), Sample(0.9), kNaN}) {
        SCOPED_TRACE(length);
        expectOnBothPaths([] { return new TriggerClock(); },
                          [&](ModuleBench& bench) {
                              bench.setParameter(TriggerClock::Activate, 1);
                              bench.setInputConstant(TriggerClock::Length, length);
                          },
                          every);
    }
}

TEST(TriggerClockModule, ResetsThatAreNotExactlyOneAreIgnored)
{
    for (Sample reset : {Sample(0.5), Sample(2), kNaN}) {
        SCOPED_TRACE(reset);
        expectOnBothPaths([] { return new TriggerClock(); },
                          [&](ModuleBench& bench) {
                              bench.setParameter(TriggerClock::Activate, 1);
                              bench.setInputConstant(TriggerClock::Length, 16);
                              // Had the pulse at 20 counted as a reset, the triggers would be 15,
                              // 35 and 51, as in the test above. The unbroken grid of 16 shows
                              // that it did not.
                              bench.setInput(TriggerClock::Reset, pulsesAt(64, {20}, reset));
                          },
                          {15, 31, 47, 63});
    }
}

TEST(GateClockModule, OpensForNSamplesAfterEachRestart)
{
    // Switching on restarts it too: the first three samples are open.
    expectOnBothPaths([] { return new GateClock(); },
                      [](ModuleBench& bench) {
                          connectInput(bench.module(), GateClock::Length);
                          bench.setParameter(GateClock::Activate, 1);
                          bench.setInputConstant(GateClock::Length, 3);
                          // The reset sample is itself the first open one, so a length of 3 gives
                          // 10, 11 and 12.
                          bench.setInput(GateClock::Reset, pulsesAt(64, {10}));
                      },
                      {0, 1, 2, 10, 11, 12});
    // A reset while open restarts with the length of that instant.
    expectOnBothPaths([] { return new GateClock(); },
                      [](ModuleBench& bench) {
                          connectInput(bench.module(), GateClock::Length);
                          bench.setParameter(GateClock::Activate, 1);
                          std::vector<Sample> length(64, 3);
                          // The gate opened at 0 would close after sample 2. The reset at 2 reads
                          // the length 2 there, so the gate is open for 2 and 3; a length of 3
                          // would have kept 4 open as well.
                          length[2] = 2;
                          bench.setInput(GateClock::Length, length);
                          bench.setInput(GateClock::Reset, pulsesAt(64, {2}));
                      },
                      {0, 1, 2, 3});
    // Unconnected, or a length that is not a number: never open.
    for (bool connected : {false, true}) {
        expectOnBothPaths([] { return new GateClock(); },
                          [&](ModuleBench& bench) {
                              if (connected)
                                  connectInput(bench.module(), GateClock::Length);
                              bench.setParameter(GateClock::Activate, 1);
                              // Keeps the two causes of silence apart: the unconnected pin carries
                              // a usable 3, the connected one carries NaN.
                              bench.setInputConstant(GateClock::Length, connected ? kNaN : Sample(3));
                              bench.setInput(GateClock::Reset, pulsesAt(64, {10, 30}));
                          },
                          {});
    }
}

TEST(SampleClockModules, OffIsSilentAndStopRestarts)
{
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger ? "TriggerClock" : "GateClock");
        // The return type is spelled out because the two returns have different pointer types,
        // from which a lambda cannot deduce one.
        const auto make = [trigger]() -> Nodlet* {
            if (trigger)
                return new TriggerClock();
            return new GateClock();
        };
        // Off: zeros on both paths, whatever the inputs.
        expectOnBothPaths(make,
                          [](ModuleBench& bench) {
                              connectInput(bench.module(), 0);
                              // Activate is left at its default here. A running clock would give
                              // output with length 1 and these resets, so the empty list tests the
                              // switch.
                              bench.setInputConstant(0, 1);
                              bench.setInput(1, pulsesAt(64, {0, 5, 9}));
                          },
                          {});

        ModuleBench bench(48000, 32);
        auto& clock = dynamic_cast<SampleClock&>(bench.load(make()));
        connectInput(clock, 0);
        bench.setInputConstant(0, 5);
        bench.setParameter(SampleClock::Activate, 1);
        bench.runBlocks(1);  // 32 samples: a trigger at 4, 9, ..., or the gate 0..4
        // After 32 samples the trigger clock is two samples into a period of 5. A count carried
        // over would trigger at 2, 7 and so on in the next block, and the gate would stay shut, so
        // both lists below need a real restart.
        bench.module().stop();
        bench.module().start();
        // Drops the first block's samples, so that positions count from the restart.
        bench.clearOutputs();
        bench.runBlocks(1);
        const std::vector<size_t> want =
            trigger ? std::vector<size_t>{4, 9, 14, 19, 24, 29} : std::vector<size_t>{0, 1, 2, 3, 4};
        EXPECT_EQ(nonZero(bench.output(0)), want);
    }
}

// Divider and sequencer

TEST(GateTriggerDividerModule, PassesEveryNthGateWholeAtItsFirstValue)
{
    // "Divide by" 3, triggers at 0, 10, ..., 60: 20 and 50 pass.
    expectOnBothPaths([] { return new GateTriggerDivider(); },
                      [](ModuleBench& bench) {
                          bench.setParameter(GateTriggerDivider::DivideBy, 3);
                          bench.setInput(GateTriggerDivider::GateIn, pulsesAt(64, {0, 10, 20, 30, 40, 50, 60}));
                      },
                      {20, 50});

    // Divide by 2; gates 0.7 rising to 0.9 while high, 4 samples long; a
    // reset at 30 (with the gate low) restarts the count; NaN is low.
    std::vector<Sample> gates(64, 0);
    for (size_t start : {0u, 8u, 16u, 32u, 40u}) {
        // The first value differs from the rest so that a held output can be told from a copy of
        // the input: at 11 the input is 0.9 but the output must still be 0.7.
        gates[start] = 0.7f;
        for (size_t k = 1; k < 4; ++k)
            gates[start + k] = 0.9f;
    }
    // Gate 16 is the first after the reset at 12, so a NaN taken as a gate would be the second,
    // and 24 would appear in the output.
    gates[24] = kNaN;
    ModuleBench bench(48000, 64);
    bench.load(new GateTriggerDivider());
    bench.setParameter(GateTriggerDivider::DivideBy, 2);
    bench.setInput(GateTriggerDivider::GateIn, gates);
    bench.setInput(GateTriggerDivider::Reset, pulsesAt(64, {12, 30}));
    bench.runBlocks(1);
    const auto& y = bench.output(0);
    // Gate 8 passes; the reset at 12 restarts the count, so 16 is the first
    // again; the NaN at 24 is no gate; the reset at 30 restarts it once
    // more, so 32 is the first and 40 passes.
    EXPECT_EQ(nonZero(y), (std::vector<size_t>{8, 9, 10, 11, 40, 41, 42, 43}));
    EXPECT_EQ(y[8], Sample(0.7f));
    EXPECT_EQ(y[11], Sample(0.7f));
}

// start and end count from 1, while on and steps count from 0. resets holds sample positions, but
// gatesPassing holds gate numbers from 0 to 7.
struct SequencerCase {
    const char* what;
    int start, end;
    std::vector<int> on;
    std::vector<size_t> resets;
    std::vector<int> steps;   // the current step after each gate
    std::vector<size_t> gatesPassing;
};

TEST(GateTriggerSequencerModule, StepsThroughTheRangeOneStepPerGate)
{
    // Gates of two samples at 0, 8, 16, ...
    std::vector<size_t> gateStarts;
    for (size_t i = 0; i < 8; ++i)
        gateStarts.push_back(i * 8);
    // A gate first moves the step and then plays it. In the first case gate 0 moves from step 0 to
    // 1, which is off, and gate 1 plays step 2, which is on. A reset on the same sample as a gate
    // makes that gate play the start itself, as in the second case.
    const std::vector<SequencerCase> cases = {
        {"new, 1..4, steps 0 and 2 on", 1, 4, {0, 2}, {}, {1, 2, 3, 0, 1, 2, 3, 0}, {1, 3, 5, 7}},
        {"8..5 downward, reset with the first gate", 8, 5, {7, 6, 5, 4}, {0}, {7, 6, 5, 4, 7, 6, 5, 4},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"reset while low: next gate plays the step after the start", 3, 6, {3}, {4}, {2, 3, 4, 5, 2, 3, 4, 5},
         {1, 5}},
        {"start equals end", 5, 5, {4}, {0}, {4, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a NaN reset is no reset", 1, 4, {0}, {}, {1, 2, 3, 0, 1, 2, 3, 0}, {3, 7}},
    };
    for (const SequencerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Blocks of 8 match the spacing of the gates, so one block holds exactly one gate and the
        // step can be read after it. The second bench runs the same 64 samples singly.
        ModuleBench bench(48000, 8), steps(48000, 8);
        for (ModuleBench* b : {&bench, &steps}) {
            auto& seq = b->load(new GateTriggerSequencer(32));
            b->setParameter(seq.startPointId(), c.start);
            b->setParameter(seq.endPointId(), c.end);
            for (int i : c.on)
                b->setParameter(i, 1);
            std::vector<Sample> gate(64, 0);
            for (size_t s : gateStarts)
                gate[s] = gate[s + 1] = 1;
            b->setInput(GateTriggerSequencer::GateIn, gate);
            // The case is recognised by the text "NaN" in its label, so rewording a label can
            // change what is tested. The NaN sits at 16, where gate 2 starts; taken as a reset it
            // would make that gate play step 0 instead of 3.
            const bool nanReset = std::string(c.what).find("NaN") != std::string::npos;
            b->setInput(GateTriggerSequencer::Reset, pulsesAt(64, nanReset ? std::vector<size_t>{16} : c.resets,
                                                               nanReset ? kNaN : Sample(1)));
        }
        auto& seq = dynamic_cast<GateTriggerSequencer&>(bench.module());
        std::vector<int> seen;
        for (size_t g = 0; g < gateStarts.size(); ++g) {
            bench.runBlocks(1);
            seen.push_back(seq.currentStep());
        }
        steps.runSamples(64);
        EXPECT_EQ(seen, c.steps);
        std::vector<size_t> passing;
        // A gate counts as passing when both of its samples are 1, so one cut short is left out.
        for (size_t g = 0; g < gateStarts.size(); ++g)
            if (bench.output(0)[gateStarts[g]] == 1 && bench.output(0)[gateStarts[g] + 1] == 1)
                passing.push_back(g);
        EXPECT_EQ(passing, c.gatesPassing);
        ModuleBench::expectSameOutputs(bench, steps);
    }
}

TEST(GateTriggerSequencerModule, DeclaresStepsAndRangeAndKeepsItsStepOverStop)
{
    ModuleBench bench(48000, 16);
    auto& seq = bench.load(new GateTriggerSequencer(32));
    std::vector<Parameter*> own;
    seq.getParameters(own);
    size_t count = 0;
    // Parameters with negative ids are not counted as the module's own. The 34 are 32 steps and
    // the two ends of the range.
    for (Parameter* p : own)
        count += p->getId() >= 0 ? 1 : 0;
    EXPECT_EQ(count, 34u);
    EXPECT_EQ(seq.getParameter(0)->getName(), "Step Active  0");
    EXPECT_EQ(seq.getParameter(31)->getName(), "Step Active 31");
    EXPECT_EQ(bench.parameterInt(32), 1);
    EXPECT_EQ(bench.parameterInt(33), 32);

    // Three gates fall in the first block of 16 and move the step from 0 to 3; the one at 20 waits
    // for the second block.
    bench.setInput(GateTriggerSequencer::GateIn, pulsesAt(32, {0, 4, 8, 20}));
    bench.runBlocks(1);
    EXPECT_EQ(seq.currentStep(), 3);
    seq.stop();
    seq.start();
    // The range is now steps 0 and 1, which leaves step 3 outside it until the next gate.
    bench.setParameter(seq.endPointId(), 2);  // a range change never moves the step
    EXPECT_EQ(seq.currentStep(), 3);
    bench.runBlocks(1);
    EXPECT_EQ(seq.currentStep(), 0);  // at or past the end: back to the start
}

} // namespace clockandgatetest
} // namespace tarvik::test
