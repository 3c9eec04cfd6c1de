#include "modules/audio/filters/Filter.h"

#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Runs in the thread-sanitizer tree too (file name *ThreadingTest.cpp).
namespace tarvik::test {
namespace {

// The GUI thread changes every parameter of a biquad filter while the
// processing thread runs blocks: the filter reads them without a data race
// and its output stays finite.
TEST(FilterThreading, ParametersChangeWhileBlocksRun)
{
    ModuleBench bench(44100, 64);
    Filter& filter = bench.load(new Filter);
    bench.setInput(0, noiseSignal(64 * 400, 7));
    bench.setInputConstant(1, 1000);
    std::vector<Parameter*> parameters;
    filter.getParameters(parameters);
    std::erase_if(parameters, [](Parameter* p) { return p->getId() < 0; });
    ASSERT_FALSE(parameters.empty());

    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int round = 0; !done.load(); ++round) {
            for (Parameter* p : parameters) {
                const double span = p->getMax() - p->getMin();
                filter.setParameterDouble(p, p->getMin() + span * ((round * 37) % 100) / 99.0);
                filter.fireParameterUpdate(p, true);
            }
        }
    });
    for (int block = 0; block < 400; ++block) {
        bench.setInputConstant(1, static_cast<Sample>(100 + 50 * (block % 100)));
        bench.runBlocks(1);
    }
    done = true;
    gui.join();
    for (Sample v : bench.output(0))
        ASSERT_TRUE(std::isfinite(static_cast<double>(v)));
}

} // namespace
} // namespace tarvik::test
