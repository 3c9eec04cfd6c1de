#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/BlockStepCheck.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// Types whose processing still touches the heap, each with the fault that
// makes it do so. The test fails when one of them stops allocating, so the
// list only shrinks.
const std::map<std::string, const char*> kKnownExceptions = {};

// Every parameter of the module's own (ids 0 and up) but text ones gets a
// new value: somewhere inside its range, or the other state of a switch.
void changeParameters(ModuleBench& bench, int round)
{
    std::vector<Parameter*> parameters;
    bench.module().getParameters(parameters);
    for (Parameter* p : parameters) {
        if (p->getId() < 0 || p->getType() == Parameter::StringType)
            continue;
        if (p->getType() == Parameter::BoolType) {
            bool on = false;
            p->getValue(on);
            bench.setParameter(p->getId(), on ? 0.0 : 1.0);
            continue;
        }
        const double fraction = (round % 2 == 0) ? 0.37 : 0.81;
        bench.setParameter(p->getId(), p->getUserMin() + (p->getUserMax() - p->getUserMin()) * fraction);
    }
}

// Every creatable type of the catalogue is loaded into the bench, fed noise,
// MIDI and discrete events, its parameters changed between blocks from this thread, and run
// block by block and (where it can) step by step: nothing inside process()
// or processSample() may allocate or free.
TEST(ModuleAllocation, NoBuiltinModuleAllocatesWhileProcessing)
{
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
            bench.setInput(pin, noiseSignal(64 * 16, static_cast<uint32_t>(pin + 1)));
        for (size_t port = 0; port < module->getNumInputs(SignalMIDI); ++port) {
            for (uint64_t at : {3u, 70u, 200u, 400u, 900u}) {
                bench.addMIDI(port, at, 0x90, 60, 100);
                bench.addMIDI(port, at + 5, 0xB0, 7, 64);
                bench.addMIDI(port, at + 9, 0xC0, 3);
                bench.addMIDI(port, at + 20, 0x80, 60, 0);
            }
        }
#ifdef NODLET_DISCRETE
        for (size_t port = 0; port < module->getNumInputs(SignalDiscrete); ++port)
            for (uint64_t at : {0u, 3u, 70u, 71u, 200u, 400u, 900u})
                bench.addDiscrete(port, at + port, 0.5 * double(at % 7) - 1.0);
#endif

        bench.runBlocks(2);
        for (int round = 0; round < 3; ++round) {
            changeParameters(bench, round);
            bench.runBlocks(2);
            bench.runModuleCommands();
            bench.runIdle();
        }
        if (module->hasFlags(Nodlet::FlagStepByStep)) {
            bench.runSamples(64);
            changeParameters(bench, 3);
            bench.runSamples(64);
        }

        const auto known = kKnownExceptions.find(row.typeId);
        if (known != kKnownExceptions.end()) {
            EXPECT_GT(bench.processingAllocations() + bench.processingFrees(), 0u)
                << "listed as allocating (" << known->second << ") but no longer does: drop it from the list";
        } else {
            EXPECT_EQ(bench.processingAllocations(), 0u) << "allocations inside processing";
            EXPECT_EQ(bench.processingFrees(), 0u) << "frees inside processing";
        }
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

} // namespace
} // namespace tarvik::test
