/*
 * Checks the modules that combine, choose or gate spectral bins: the binary operators, the logic
 * gates and the two range gates. Template helpers run the frequency and the magnitude twin through
 * the same steps and differ only in which input arrays hold the operands. The tests also pin down
 * when a setting takes effect: the binary operator waits for a synchronizer tick, the magnitude
 * gate for the following block, and the frequency gate sweeps across the bins of one block.
 * Operator numbers past the end of a list must leave the outputs as they were.
 */
#include "modules/spectral/perbin/PerBinBench.h"

#include "model/context/FFTSync.h"
#include "model/context/InstanceEvent.h"
#include "modules/spectral/perbin/SpectralBinaryOperator.h"
#include "modules/spectral/perbin/SpectralGates.h"
#include "modules/spectral/perbin/SpectralLogicGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tarvik::test {
namespace perbin_operators_test {

// A context whose FFT frame synchronizer is real: FFT 2048, overlap 2,
// block 256, so it ticks every fourth block.
class SyncedContext : public FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;
    // Registration is passed on to the real synchronizer, so a test can drive the module with
    // clockTick. Removal returns whether the listener was on the list, and a test below uses that
    // as its probe.
    void addFFTSyncListener(FFTSyncListener* l) override { sync.addListener(l); }
    bool removeFFTSyncListener(FFTSyncListener* l) override { return sync.removeListener(l); }
    FFTSync sync{2048, 2, 256};
};

// Keeps the order in which the events were posted, so back() is the latest name.
std::vector<std::string> renames(const FakeNodletContext& context)
{
    std::vector<std::string> names;
    for (const InstanceEvent& e : context.events)
        if (e.kind == InstanceEvent::Rename)
            names.emplace_back(e.longText());
    return names;
}

// Every operator on random frames, all F frames, for both twins.
template <class T>
void expectOperators(bool frequency)
{
    PerBinBench<T> bench;
    bench.fillRandom(3, -2.0f, 2.0f);
    // The first index is the connector: b[0] holds the left operands and b[1] the right ones. The
    // edge values have to be written after the random fill.
    auto& b = frequency ? bench.freqIn : bench.magIn;
    b[1][1][4] = 0.0f;  // "/" falls back to 1 inside +-5e-10
    b[1][2][9] = 4e-10f;
    b[1][3][7] = 1e-9f;  // outside the band: a true division
    // Equal operands: the difference must be exactly 0, the quotient 1, and minimum and maximum
    // agree.
    b[1][0][0] = b[0][0][0];
    const auto outOf = [&](size_t i) { return frequency ? bench.freqOut(i) : bench.magOut(i); };
    const struct {
        int op;
        float (*f)(float, float);
    } table[] = {
        {0, [](float x, float y) { return x + y; }},
        {1, [](float x, float y) { return x - y; }},
        {2, [](float x, float y) { return x * y; }},
        {3, [](float x, float y) { return std::abs(y) <= 5e-10f ? 1.0f : x / y; }},
        {4, [](float x, float y) { return std::min(x, y); }},
        {5, [](float x, float y) { return std::max(x, y); }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.op);
        // The notice for all parameters makes the operator active without a synchronizer tick,
        // which this bench does not supply. It also posts no rename, as the check at the end
        // confirms.
        bench.module.getParameter(0)->setValue(static_cast<double>(row.op));
        bench.module.parameterChanged(Nodlet::AllParameters, nullptr);  // as a loaded patch: at once
        bench.run();
        for (size_t i = 0; i < bench.frames(); ++i)
            for (size_t j = 0; j < bench.bins(); ++j)
                ASSERT_EQ(outOf(i)[j], row.f(b[0][i][j], b[1][i][j])) << "frame " << i << " bin " << j;
    }
    // Beyond the choices (a value set past the range): the outputs stay.
    std::vector<float> before(outOf(2), outOf(2) + bench.bins());
    bench.module.getParameter(0)->setValue(6.0);
    bench.module.parameterChanged(Nodlet::AllParameters, nullptr);
    // Fresh inputs, so that an operator still at work would change the outputs and fail the byte
    // comparison.
    bench.fillRandom(4);
    bench.run();
    EXPECT_EQ(std::memcmp(before.data(), outOf(2), before.size() * sizeof(float)), 0);
    EXPECT_TRUE(renames(bench.context).empty());
    EXPECT_EQ(bench.allocations, 0u);
}

TEST(PerBinBinaryOperator, EveryOperatorOnRandomFrames)
{
    expectOperators<FrequencyBinaryOperator>(true);
    expectOperators<MagBinaryOperator>(false);
}

// A change of operator waits for the synchronizer's next tick (M = 4
// blocks) and renames the module to the operator's symbol.
TEST(PerBinBinaryOperator, ChangeWaitsForTheNextFFTTickAndRenames)
{
    PerBinBench<MagBinaryOperator, SyncedContext> bench(256, 2048, 2);
    ASSERT_EQ(bench.context.sync.period(), 4);
    // The sum of 3 and 2 is 5 and the product 6, so one output bin tells which operator was
    // active.
    bench.fill([](bool, size_t p, size_t, size_t) { return p == 0 ? 3.0f : 2.0f; });
    bench.set(MagBinaryOperator::ParamOperator, 2);  // "*"
    EXPECT_EQ(bench.module.activeOperator(), 0);
    std::vector<float> seen;
    // Since the tick follows the run, the one that comes after block 3 first shows in block 4.
    // That gives four blocks of 5 and then 6.
    for (uint64_t block = 0; block < 6; ++block) {
        bench.run();
        seen.push_back(bench.magOut(0)[17]);
        bench.context.sync.clockTick(block * 256, 0);  // the instance ticks after the graph ran
    }
    EXPECT_EQ(seen, (std::vector<float>{5, 5, 5, 5, 6, 6}));
    EXPECT_EQ(renames(bench.context), std::vector<std::string>{"*"});

    bench.set(MagBinaryOperator::ParamOperator, 5);
    // No tick has passed since the change, so the new name is posted when the parameter is set and
    // not when the operator becomes active.
    EXPECT_EQ(renames(bench.context).back(), "Max");
    // Off the list when the DSP settings change, on again afterwards.
    bench.module.preDSPInfoChanged();
    // The result false shows that the module had already taken itself off the list.
    EXPECT_FALSE(bench.context.sync.removeListener(&bench.module));
    bench.module.dspInfoChanged();
    EXPECT_TRUE(bench.context.sync.removeListener(&bench.module));
    // The successful removal above was itself the test, so the module is put back on the list it
    // had joined.
    bench.context.sync.addListener(&bench.module);
}

TEST(PerBinLogicGate, OperatorsDecideAsTheTableSays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order gives the operator numbers 0 to 11 that decide() takes.
    enum : int { Lt, Le, Gt, Ge, Eq, Ne, And, Or, Xor, Nand, Nor, Xnor };
    // And, Or, Nand and Nor ask whether each side is nonzero. Xor and Xnor compare the two values
    // as Ne and Eq do: 2 and 3 are both nonzero, yet Xor is true because they differ. The same
    // holds for NaN against 1, where Xor gives false like Ne.
    const struct {
        int op;
        float l, r;
        bool yes;
    } table[] = {
        {Lt, 1, 1, false}, {Le, 1, 1, true}, {Lt, 1, 2, true}, {Gt, 2, 1, true}, {Ge, 1, 1, true},
        {Eq, -0.0f, 0.0f, true}, {Ne, -0.0f, 0.0f, false}, {Ne, 1, 2, true},
        {And, 0, 5, false}, {And, 3, -5, true}, {Or, 0, -0.0f, false}, {Or, 0, 2, true},
        {Xor, 1, 1, false}, {Xor, 2, 3, true}, {Xor, 0, 0, false}, {Xor, 0, 1, true},
        {Nand, 1, 1, false}, {Nand, 0, 1, true}, {Nor, -0.0f, 0, true}, {Nor, 0, 1, false},
        {Xnor, 1, 1, true}, {Xnor, 2, 3, false}, {Xnor, 0, 0, true},
        // NaN: an unordered pair, and zero for the logical operators.
        {Lt, nan, 1, true}, {Le, 1, nan, true}, {Eq, nan, nan, true}, {Gt, nan, 1, false}, {Ge, nan, 1, false},
        {Ne, nan, 1, false}, {And, nan, 1, false}, {Or, nan, 0, false}, {Nor, nan, 0, true},
        {Xor, nan, 1, false}, {Xnor, nan, 1, true}, {Nand, nan, 1, true},
    };
    for (const auto& row : table)
        EXPECT_EQ(SpectralLogicGate::decide(row.op, row.l, row.r), row.yes)
            << "op " << row.op << " l " << row.l << " r " << row.r;
}

// Both twins on random frames: each bin takes its true or false pair bit
// for bit, the arguments read from the right connectors; an operator past
// the list leaves the outputs alone.
template <class T>
void expectGate(bool frequencyArguments)
{
    PerBinBench<T> bench;
    // The running counter gives values from 0 to 3 in steps of 0.5. The right arguments are then
    // replaced by whole numbers from 0 to 3, so zeros and equal pairs occur beside smaller and
    // larger ones.
    bench.fill([n = 0u](bool, size_t, size_t, size_t) mutable { return static_cast<float>(++n % 7) * 0.5f; });
    auto& args = frequencyArguments ? bench.freqIn : bench.magIn;
    for (size_t i = 0; i < bench.frames(); ++i)
        for (size_t j = 0; j < bench.bins(); ++j)
            args[1][i][j] = static_cast<float>((i + 3 * j) % 4);
    // The arguments occupy connectors 0 and 1 of their own type, which moves that type's true and
    // false inputs to 2 and 3. The other type has its pair at 0 and 1.
    const size_t f0 = frequencyArguments ? 2 : 0, m0 = frequencyArguments ? 0 : 2;
    for (int op = 0; op < 12; ++op) {
        SCOPED_TRACE(op);
        bench.set(SpectralLogicGate::ParamOperator, op);
        bench.run();
        for (size_t i = 0; i < bench.frames(); ++i)
            for (size_t j = 0; j < bench.bins(); ++j) {
                // decide() has its own table test, so it serves as the reference here. What is
                // checked is the wiring: one decision must pick the frequency and the magnitude of
                // a bin together.
                const bool yes = SpectralLogicGate::decide(op, args[0][i][j], args[1][i][j]);
                ASSERT_EQ(bench.freqOut(i)[j], bench.freqIn[f0 + (yes ? 0 : 1)][i][j]) << i << "/" << j;
                ASSERT_EQ(bench.magOut(i)[j], bench.magIn[m0 + (yes ? 0 : 1)][i][j]) << i << "/" << j;
            }
    }
    std::vector<float> before(bench.magOut(1), bench.magOut(1) + bench.bins());
    // The list ends at 11, so 12 is the first number without an operator.
    bench.module.getParameter(0)->setValue(12.0);
    bench.module.parameterChanged(Nodlet::AllParameters, nullptr);
    bench.fillRandom(5);
    bench.run();
    EXPECT_EQ(std::memcmp(before.data(), bench.magOut(1), before.size() * sizeof(float)), 0);
    EXPECT_EQ(bench.allocations, 0u);
}

TEST(PerBinLogicGate, TwinsPickTheirPairsBinByBin)
{
    expectGate<FrequencyLogicGate>(true);
    expectGate<MagnitudeLogicGate>(false);
}

TEST(PerBinGate, MagnitudeGateActsFromTheBlockAfterTheBounds)
{
    PerBinBench<MagnitudeGate> bench;
    const float values[] = {0.19f, 0.2f, 0.35f, 0.5f, 0.51f, std::numeric_limits<float>::quiet_NaN()};
    bench.fill([&](bool, size_t, size_t, size_t j) { return values[j % 6]; });
    bench.set(MagnitudeGate::ParamBound1, 0.5);  // either order
    bench.set(MagnitudeGate::ParamBound2, 0.2);
    // The new bounds are not used yet in this block. The NaN bin is left out of the loop below and
    // looked at after the second run.
    bench.run();
    for (size_t j = 0; j < 5; ++j)
        EXPECT_EQ(bench.magOut(3)[j], 0.0f) << "first block tests against 0 .. 0";
    bench.run();
    // Both ends belong to the band: 0.5 lies exactly on the bound and passes, while 0.19 and 0.51
    // are silenced.
    const float pass[] = {0.0f, 0.2f, 0.35f, 0.5f, 0.0f};
    for (size_t i = 0; i < bench.frames(); ++i) {
        for (size_t j = 0; j < 5; ++j)
            EXPECT_EQ(bench.magOut(i)[j], pass[j]);
        // A NaN is neither below the lower bound nor above the upper one, so it passes.
        EXPECT_TRUE(std::isnan(bench.magOut(i)[5]));
    }
}

TEST(PerBinGate, FrequencyGateFitsNyquistAndSweepsToNewBounds)
{
    DSPInfo at44(44100, 512, 512, 4, 0, 0);  // outlives the bench, which ends on it
    PerBinBench<FrequencyGate> bench(512, 512, 4, 96000);
    Parameter* bound2 = bench.module.getParameter(FrequencyGate::ParamBound2);
    EXPECT_EQ(bound2->getMax(), 48000.0);
    // 30000 Hz is valid at 96 kHz but above the 22050 Hz limit at 44.1 kHz, so the reset must
    // lower the value along with the maximum.
    bench.set(FrequencyGate::ParamBound2, 30000);
    bench.module.resetDSPInfo(&at44);
    EXPECT_EQ(bound2->getMax(), 22050.0);
    EXPECT_EQ(bench.module.getParameter(FrequencyGate::ParamBound1)->getMax(), 22050.0);
    EXPECT_EQ(bound2->getDefaultText(), "22050.000000");
    double value = 0;
    ASSERT_TRUE(bound2->getValue(value));
    EXPECT_EQ(value, 22050.0);
    bench.module.resetDSPInfo(bench.dsp.get());
    bench.module.resetDSPInfo(&at44);

    // Reconnect the bench's frames after the rebuild.
    for (size_t i = 0; i < at44.framesPerBlock; ++i)
        bench.module.frequencyPorts().in(0)[i] = bench.freqIn[0][i].data();
    bench.fill([](bool, size_t, size_t, size_t) { return 1500.0f; });
    bench.freqIn[0][0][0] = 0.0f;
    bench.run();  // sweeps from 0 .. 0 up to 0 .. 22050
    EXPECT_EQ(bench.freqOut(0)[0], 0.0f);                  // 0 Hz passes: one end is 0
    // The bounds move linearly over the bins and each frame repeats the same sweep. At bin 3 the
    // top is 22050 * 3 / 256, about 258 Hz, so 1500 Hz is silenced; at bin 255 it is about 21964
    // Hz.
    EXPECT_EQ(bench.freqOut(1)[3], 0.0f);                  // 1500 above the band's top near bin 0
    EXPECT_EQ(bench.freqOut(1)[255], 1500.0f);             // within it near the last bin
    // The sweep takes a single block, so now the full band applies from bin 0 on.
    bench.run();
    EXPECT_EQ(bench.freqOut(1)[3], 1500.0f);
    bench.set(FrequencyGate::ParamBound1, 1000);
    bench.set(FrequencyGate::ParamBound2, 2000);
    bench.fill([](bool, size_t, size_t, size_t) { return 5000.0f; });
    bench.run();  // the top falls from 22050 at bin 0 towards 2000
    const int n = static_cast<int>(bench.bins());
    for (int j = 0; j < n; ++j) {
        const double top = 22050.0 + (2000.0 - 22050.0) * j / n;
        const double bottom = 1000.0 * j / n;
        // Bins whose top lies within 100 Hz of the input are skipped, since rounding could decide
        // them either way. The top falls about 78 Hz per bin, so this leaves out only bins 217 and
        // 218, at about 5054 and 4976 Hz.
        if (std::abs(top - 5000.0) > 100.0) {
            EXPECT_EQ(bench.freqOut(2)[j], 5000.0 <= top && 5000.0 >= bottom ? 5000.0f : 0.0f) << j;
        }
    }
    // The band has settled at 1000 to 2000 Hz, so 5000 Hz is silent even at bin 0, where it still
    // passed during the sweep.
    bench.run();
    EXPECT_EQ(bench.freqOut(2)[0], 0.0f);
    bench.fill([](bool, size_t, size_t, size_t) { return 1500.0f; });
    bench.run();
    EXPECT_EQ(bench.freqOut(2)[0], 1500.0f);
    EXPECT_EQ(bench.allocations, 0u);
}

} // namespace perbin_operators_test
} // namespace tarvik::test
