/*
 * Feeds one catalogue module the same signals twice, through block processing and through
 * single-sample steps, and requires both runs to match within the tolerance. Both benches get
 * identical parameters and inputs before either runs.
 */
#include "support/BlockStepCheck.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarvik::test {

std::vector<Sample> noiseSignal(size_t n, uint32_t seed)
{
    std::vector<Sample> x(n);
    for (auto& v : x) {
        // Unsigned wraparound keeps the sequence repeatable. The top 24 bits become the sample:
        // seed 17 steps to 1042201148, shifted to 4071098, giving about -0.515. The result never
        // reaches 1.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<Sample>((seed >> 8) / double(1 << 24) * 2.0 - 1.0);
    }
    return x;
}

void expectBlocksAndStepsAgree(const BlockStepCase& c, const BlockStepOptions& options)
{
    SCOPED_TRACE(c.typeId);
    const auto* row = BasicNodletsCatalogue::find(c.typeId);
    ASSERT_NE(row, nullptr);
    auto reseed = [&](bool beforeRun) {
        if (options.reseed)
            options.reseed(beforeRun);
    };
    ModuleBench blocks(44100, 64), steps(44100, 64);
    reseed(false);
    blocks.load(BasicNodletsCatalogue::create(*row));
    reseed(false);
    steps.load(BasicNodletsCatalogue::create(*row));
    for (const auto& [id, value] : c.params) {
        blocks.setParameter(id, value);
        steps.setParameter(id, value);
    }
    for (size_t pin = 0; pin < c.inputs.size(); ++pin) {
        if (std::isnan(c.inputs[pin])) {
            // 192 samples cover three blocks of 64; adding the pin to the seed keeps the inputs
            // from sharing one signal.
            std::vector<Sample> signal = noiseSignal(192, 17 + static_cast<uint32_t>(pin));
            if (options.shape)
                options.shape(pin, signal);
            blocks.setInput(pin, signal);
            steps.setInput(pin, signal);
        } else {
            blocks.setInputConstant(pin, static_cast<Sample>(c.inputs[pin]));
            steps.setInputConstant(pin, static_cast<Sample>(c.inputs[pin]));
        }
    }
    reseed(true);
    blocks.runBlocks(3);
    reseed(true);
    steps.runSamples(192);
    const auto& first = blocks.output(0);
    // Two silent modules would agree too, so output 0 must hold a nonzero sample.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](Sample v) { return v != 0; }));
    ModuleBench::expectSameOutputs(blocks, steps, options.tolerance);
}

} // namespace tarvik::test
