/*
 * Runs audio modules on the test thread while a second thread keeps changing their parameters, and
 * then checks that the first output is finite. Each module is built by a factory and loaded into
 * its own bench, which both threads use through the same module reference. The second thread runs
 * until an atomic flag is set and is joined before the output is read.
 */
#include "modules/audio/crossfade/BasicCrossFader.h"
#include "modules/audio/crossfade/BasicFrossCader.h"
#include "modules/audio/crossfade/CrossFader.h"
#include "modules/audio/crossfade/FrossCader.h"
#include "modules/audio/delays/CombFilter.h"
#include "modules/audio/delays/CombFilter2.h"
#include "modules/audio/delays/DelayLine.h"
#include "modules/audio/delays/MultitapDelay.h"
#include "modules/audio/envelopes/EnvelopeFollower.h"
#include "modules/audio/envelopes/ExpEnvelope.h"
#include "modules/audio/envelopes/NodletAR.h"
#include "modules/audio/envelopes/Smoother.h"
#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/filters/CrossoverFilter.h"
#include "modules/audio/filters/FIRTable.h"
#include "modules/audio/filters/MoogVCF.h"

#include "model/parameters/Parameter.h"
#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

// Runs in the thread-sanitizer tree too (file name *ThreadingTest.cpp).
namespace tarvik::test {
namespace {

// The GUI thread sweeps every number parameter of a module while the
// processing thread runs blocks and step runs: whatever the module derives
// from a parameter reaches process without a data race, and the output
// stays finite.
TEST(ParameterChangesThreading, ModulesReadParametersWithoutRaces)
{
    // Factories rather than instances, so each module is created just before its own run.
    // DelayLine appears twice to cover both constructor arguments.
    const std::vector<std::function<Nodlet*()>> makers = {
        [] { return new CrossFader(); },       [] { return new FrossCader(); },
        [] { return new BasicCrossFader(); },  [] { return new BasicFrossCader(); },
        [] { return new CombFilter(); },       [] { return new CombFilter2(); },
        [] { return new DelayLine(0); },       [] { return new DelayLine(1); },
        [] { return new MultitapDelay(); },    [] { return new ExpEnvelope(); },
        [] { return new Smoother(); },         [] { return new EnvelopeFollower(); },
        [] { return new NodletAR(); },         [] { return new BasicFilter(); },
        [] { return new CrossoverFilter(); },  [] { return new MoogVCF(false); },
        [] { return new FIRTable(); },
    };
    constexpr int kBlocks = 40;
    for (const auto& make : makers) {
        ModuleBench bench(44100, 64);
        Nodlet& module = bench.load(make());
        SCOPED_TRACE(module.getTypeId());
        size_t inputs = 0;
        // Counts sample pins only, as the noise below is meant for those.
        for (const PinInfo& pin : module.getConnectors(Nodlet::Inputs))
            inputs += pin.type == SignalSample ? 1 : 0;
        // Noise for the whole run, 64 * 40 = 2560 samples, with a different seed per input so that
        // the inputs aren't identical.
        for (size_t k = 0; k < inputs; ++k)
            bench.setInput(k, noiseSignal(64 * kBlocks, static_cast<uint32_t>(k + 1)));
        std::vector<Parameter*> parameters;
        module.getParameters(parameters);
        // String parameters have no numeric range to sweep, and those with negative ids are left
        // out.
        std::erase_if(parameters, [](Parameter* p) { return p->getId() < 0 || p->getType() == Parameter::StringType; });
        // With an empty list the second thread would change nothing and the test would pass
        // without testing.
        ASSERT_FALSE(parameters.empty());

        std::atomic<bool> done{false};
        std::thread gui([&] {
            for (int round = 0; !done.load(); ++round) {
                for (Parameter* p : parameters) {
                    // Steps through the range in jumps: rounds 0, 1, 2 and 3 land on 0, 37, 74 and
                    // 11 of 99. As 37 and 100 share no factor, 100 rounds visit each position
                    // once, both ends included.
                    const double span = p->getMax() - p->getMin();
                    if (p->getType() == Parameter::BoolType)
                        module.setParameterBool(p, round % 2 == 1);
                    else
                        module.setParameterDouble(p, p->getMin() + span * ((round * 37) % 100) / 99.0);
                    module.fireParameterUpdate(p, true);
                }
            }
        });
        for (int block = 0; block < kBlocks; ++block) {
            // Alternating the two paths on one module also covers the switch between them while
            // parameters move.
            if (block % 2 == 0)
                bench.runBlocks(1);
            else
                bench.runSamples(bench.blockSize());
        }
        // The flag is read only between rounds, so the thread finishes its sweep first. The join
        // must precede the fatal checks below: returning with a joinable thread would terminate
        // the program.
        done = true;
        gui.join();
        for (Sample v : bench.output(0))
            ASSERT_TRUE(std::isfinite(static_cast<double>(v)));
    }
}

} // namespace
} // namespace tarvik::test
