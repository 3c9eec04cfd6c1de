#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/BlockStepCheck.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Runs in the thread-sanitizer tree too (file name *ThreadingTest.cpp).
namespace tarvik::test {
namespace {

// Every creatable type of the catalogue runs blocks (and step runs where it
// has them) on this thread while a second thread, as the GUI thread does,
// sweeps every number and switch parameter of the module's own through its
// range, fires the updates, asks for the processing modes and runs the idle
// pass: whatever a module reads of its parameters, mode and idle work
// reaches processing without a data race (the thread sanitizer run reports
// any), and nothing inside processing allocates meanwhile.
TEST(CatalogueParameterSweepThreading, EveryTypeReadsWhatAnotherThreadSetsWithoutRaces)
{
    constexpr int kBlocks = 24;
    size_t checked = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!BasicNodletsCatalogue::creatorOf(row))
            continue;
        SCOPED_TRACE(row.typeId);
        LogCapture quiet;
        Nodlet* module = BasicNodletsCatalogue::create(row);
        ASSERT_NE(module, nullptr);
        ModuleBench bench(44100, 64);
        bench.load(module);
        for (size_t pin = 0; pin < module->getNumInputs(SignalSample); ++pin)
            bench.setInput(pin, noiseSignal(64 * kBlocks, static_cast<uint32_t>(pin + 1)));
        for (size_t port = 0; port < module->getNumInputs(SignalMIDI); ++port)
            for (uint64_t at : {3u, 200u, 700u, 1300u}) {
                bench.addMIDI(port, at, 0x90, 60, 100);
                bench.addMIDI(port, at + 9, 0xB0, 7, 64);
                bench.addMIDI(port, at + 40, 0x80, 60, 0);
            }
        std::vector<Parameter*> parameters;
        module->getParameters(parameters);
        std::erase_if(parameters,
                      [](Parameter* p) { return p->getId() < 0 || p->getType() == Parameter::StringType; });

        std::atomic<bool> done{false};
        std::atomic<int> rounds{0};
        std::thread gui([&] {
            for (int round = 0; !done.load(std::memory_order_relaxed); ++round) {
                for (Parameter* p : parameters) {
                    if (p->getType() == Parameter::BoolType)
                        module->setParameterBool(p, round % 2 == 1);
                    else
                        module->setParameterDouble(
                            p, p->getUserMin() + (p->getUserMax() - p->getUserMin()) * ((round * 37) % 100) / 99.0);
                    module->fireParameterUpdate(p, true);
                }
                module->setProcessingMode(round % 3, false);
                bench.runIdle();
                rounds.fetch_add(1, std::memory_order_relaxed);
            }
        });
        // The blocks overlap the sweep: they start once it runs and go on
        // until it has gone round a few times.
        while (rounds.load(std::memory_order_relaxed) == 0)
            std::this_thread::yield();
        const bool steps = module->hasFlags(Nodlet::FlagStepByStep);
        for (int block = 0; block < kBlocks || (rounds.load(std::memory_order_relaxed) < 3 && block < 50 * kBlocks);
             ++block) {
            if (block % 2 == 1 && steps)
                bench.runSamples(bench.blockSize());
            else
                bench.runBlocks(1);
        }
        done = true;
        gui.join();
        EXPECT_EQ(bench.processingAllocations(), 0u) << "allocations inside processing";
        EXPECT_EQ(bench.processingFrees(), 0u) << "frees inside processing";
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

} // namespace
} // namespace tarvik::test
