/*
 * Drives one module at a time from two threads at once: a second thread keeps rewriting parameters
 * while the test thread processes audio. Noise goes into the sample inputs, so selections and
 * triggers change along with the parameters. The two threads share the module, the list of
 * parameters and an atomic flag that ends the sweep. Outputs are read after the sweeping thread
 * has been joined, so the check itself adds no race.
 */
#include "modules/audio/mixing/CSP5.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "modules/audio/mixing/Pan.h"
#include "modules/audio/mixing/StereoSqueezer.h"
#include "modules/audio/routing/InputSelector.h"
#include "modules/audio/routing/OutputSelector.h"
#include "modules/audio/shaping/Deconcrisseur.h"
#include "modules/audio/shaping/Dither.h"
#include "modules/audio/shaping/Gate.h"
#include "modules/audio/shaping/LookupTable.h"
#include "modules/audio/sources/NoiseGenerator.h"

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

// The GUI thread sweeps every number parameter of a mixing, routing,
// shaping or source module while the processing thread runs blocks (and
// step runs where the module has them): what the module reads of its
// parameters reaches process without a data race, and the output stays
// finite.
TEST(ParameterSweepThreading, MixingRoutingShapingAndSourcesReadParametersWithoutRaces)
{
    // The makers return bare new objects, so a fresh module is built for each pass and handed to
    // that pass's own bench.
    const std::vector<std::function<Nodlet*()>> makers = {
        [] { return new CSP5(); },          [] { return new MatrixMixer(3, true); },
        [] { return new Pan(); },           [] { return new StereoSqueezer(); },
        [] { return new InputSelector(); }, [] { return new OutputSelector(4, true); },
        [] { return new Deconcrisseur(); }, [] { return new Dither(); },
        [] { return new Gate(); },          [] { return new LookupTable(); },
        [] { return new NoiseGenerator(1); },
    };
    constexpr int kBlocks = 40;
    for (const auto& make : makers) {
        ModuleBench bench(44100, 64);
        Nodlet& module = bench.load(make());
        SCOPED_TRACE(module.getTypeId());
        size_t inputs = 0;
        for (const PinInfo& pin : module.getConnectors(Nodlet::Inputs))
            inputs += pin.type == SignalSample ? 1 : 0;
        // Selections and triggers see values around 1 and beyond.
        for (size_t k = 0; k < inputs; ++k) {
            // The seed k + 1 gives every input a noise of its own, long enough for all 40 blocks
            // of 64 samples.
            std::vector<Sample> signal = noiseSignal(64 * kBlocks, static_cast<uint32_t>(k + 1));
            for (Sample& v : signal)
                v = static_cast<Sample>(2.5 * v + 1.5);
            bench.setInput(k, signal);
        }
        std::vector<Parameter*> parameters;
        module.getParameters(parameters);
        // Text parameters and those with a negative id are dropped, since the sweep below writes a
        // number or a bool. The list must be final before the thread starts, which reads it by
        // reference.
        std::erase_if(parameters, [](Parameter* p) { return p->getId() < 0 || p->getType() == Parameter::StringType; });
        ASSERT_FALSE(parameters.empty());

        std::atomic<bool> done{false};
        std::thread gui([&] {
            for (int round = 0; !done.load(); ++round) {
                for (Parameter* p : parameters) {
                    // The factor 37 shares no divisor with 100, so a hundred rounds visit every
                    // step from 0 to 99 in a scattered order. Round 1 lands at 37/99 of the span,
                    // round 3 at 11/99, and step 99 reaches the maximum.
                    const double span = p->getMax() - p->getMin();
                    if (p->getType() == Parameter::BoolType)
                        module.setParameterBool(p, round % 2 == 1);
                    else
                        module.setParameterDouble(p, p->getMin() + span * ((round * 37) % 100) / 99.0);
                    module.fireParameterUpdate(p, true);
                }
            }
        });
        // Modules with this flag alternate between block and step processing; both run 64 samples,
        // so the input position advances equally.
        const bool steps = module.hasFlags(Nodlet::FlagStepByStep);
        for (int block = 0; block < kBlocks; ++block) {
            if (block % 2 == 0 || !steps)
                bench.runBlocks(1);
            else
                bench.runSamples(bench.blockSize());
        }
        // The join has to come before the assertions: a failing ASSERT returns from the test, and
        // destroying a thread that is still joinable ends the program.
        done = true;
        gui.join();
        for (size_t o = 0; o < module.getNumOutputs(SignalSample); ++o)
            for (Sample v : bench.output(o))
                ASSERT_TRUE(std::isfinite(static_cast<double>(v))) << "output " << o;
    }
}

} // namespace
} // namespace tarvik::test
