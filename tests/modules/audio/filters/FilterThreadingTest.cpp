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

// The GUI thread changes every parameter of a biquad filter and its
// processing mode while the processing thread runs blocks: the filter reads
// them without a data race and its output stays finite.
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
            // Back from mute or bypass the history is cleared, by the block.
            filter.setProcessingMode(round % 3, false);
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

// Processing again after mute starts from silence: the request marks the
// history, the next block clears it before it filters.
TEST(FilterThreading, ProcessingAgainAfterMuteStartsFromAClearHistory)
{
    ModuleBench fresh(44100, 64);
    ModuleBench resumed(44100, 64);
    for (ModuleBench* bench : {&fresh, &resumed}) {
        bench->load(new Filter);
        bench->setInputConstant(1, 500);
    }
    const std::vector<Sample> signal = noiseSignal(64 * 4, 3);
    resumed.setInput(0, signal);
    resumed.runBlocks(2);
    resumed.module().setProcessingMode(Nodlet::ModeMute, false);
    resumed.module().setProcessingMode(Nodlet::ModeProcess, false);
    fresh.setInput(0, std::vector<Sample>(signal.begin() + 128, signal.end()));
    resumed.runBlocks(1);
    fresh.runBlocks(1);
    const std::vector<Sample>& a = resumed.output(0);
    const std::vector<Sample>& b = fresh.output(0);
    ASSERT_EQ(b.size(), 64u);
    for (size_t k = 0; k < 64; ++k)
        ASSERT_EQ(a[128 + k], b[k]) << k;
}

} // namespace
} // namespace tarvik::test
