/*
 * Feeds the same inputs and parameters to a module run in blocks, sample by sample and, where it
 * exists, as a discrete form, and collects the results for comparison. Each path gets its own
 * bench and its own call of the factory, so state built up on one path does not reach the next.
 * The remaining helpers compare a result with its expected value and find the last requested name.
 */
#include "modules/math/MathPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik::test {

namespace {

constexpr uint32_t kMathBlock = 64;

void loadMathModule(ModuleBench& bench, Nodlet* module, const std::vector<std::vector<double>>& inputs,
              const std::vector<std::pair<int, double>>& params)
{
    bench.load(module);
    for (const auto& [id, value] : params)
        if (module->getParameter(id))
            bench.setParameter(id, value);
    for (size_t pin = 0; pin < inputs.size() && pin < module->getNumInputs(SignalSample); ++pin)
        bench.setInput(pin, std::vector<Sample>(inputs[pin].begin(), inputs[pin].end()));
}

} // namespace

MathPaths runMathPaths(const MathFactory& make, const std::vector<std::vector<double>>& inputs,
                       const std::vector<std::pair<int, double>>& params)
{
    MathPaths paths;
    const size_t n = inputs.empty() ? 0 : inputs[0].size();
    // Rounds up to whole blocks: 15 values need one block, 65 need two, none need none. The
    // surplus output of the last block is cut off below.
    const size_t blocks = (n + kMathBlock - 1) / kMathBlock;

    ModuleBench blocksBench(48000, kMathBlock);
    loadMathModule(blocksBench, make(0), inputs, params);
    blocksBench.runBlocks(blocks);
    paths.block.assign(blocksBench.output(0).begin(), blocksBench.output(0).begin() + long(n));

    ModuleBench steps(48000, kMathBlock);
    loadMathModule(steps, make(0), inputs, params);
    steps.runSamples(n);
    paths.step.assign(steps.output(0).begin(), steps.output(0).end());

#ifdef NODLET_DISCRETE
    ModuleBench events(48000, kMathBlock);
    loadMathModule(events, make(1), inputs, params);
    if (events.module().getNumInputs(SignalDiscrete) == 0)
        return paths;  // no discrete form
    // Every list is read up to the length of the first, so the others must be at least as long.
    for (size_t pin = 0; pin < inputs.size(); ++pin)
        for (size_t i = 0; i < n; ++i)
            events.addDiscrete(pin, i, inputs[pin][i]);
    events.runBlocks(blocks);
    for (const DiscreteEvent& e : events.discreteOutput(0)) {
        EXPECT_EQ(paths.events.count(e.offset), 0u) << "two events at " << e.offset;
        paths.events[e.offset] = e.value;
    }
#endif
    return paths;
}

bool sameSample(double x, double expected)
{
    // The plain comparison also settles equal infinities, whose difference would be NaN and fail a
    // tolerance test.
    if ((std::isnan(x) && std::isnan(expected)) || x == expected)
        return true;
    const double y = double(Sample(expected));
    return x == y || (sizeof(Sample) == 4 && std::fabs(x - y) <= 1e-6 * std::fabs(y));
}

std::string requestedName(const ModuleBench& bench)
{
    std::string name;
    for (const InstanceEvent& e : bench.pushedEvents())
        if (e.kind == InstanceEvent::Rename)
            name = std::string(e.longText());
    return name;
}

} // namespace tarvik::test
