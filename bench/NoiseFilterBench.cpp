// N noise generators, each through its own low-pass filter, summed into one
// terminal that pulls them at the end of every block, as the engine does
// for a patch whose only sink is a terminal. The counter reports the time
// per module per sample (noise and filter modules both counted).
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "engine/workers/FlushDenormals.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/NodletInstance.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/routing/AudioDummy.h"
#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/filters/Filter.h"
#include "modules/audio/sources/NoiseGenerator.h"
#include "support/HeavyNodlets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tarvik;

constexpr int kBlock = 256;

struct NoisePatch {
    NoisePatch(int n, bool biquad)
    {
        HostGUITimer::instance();
        instance.init(44100, kBlock, "", false);
        DSPInfo* dsp = instance.getDSPInfo();
        terminal = std::make_unique<AudioDummy>(uint32_t(n), true);
        terminal->init(&instance, dsp);
        for (int i = 0; i < n; ++i) {
            modules.push_back(std::make_unique<NoiseGenerator>(0));
            Nodlet& noise = *modules.back();
            if (biquad)
                modules.push_back(std::make_unique<Filter>());
            else
                modules.push_back(std::make_unique<BasicFilter>());
            Nodlet& filter = *modules.back();
            noise.init(&instance, dsp);
            filter.init(&instance, dsp);
            // Biquad: low pass (its default); basic: one-pole low pass.
            if (!biquad) {
                filter.getParameter(0)->setValue(1);
                filter.parameterChanged(0, filter.getParameter(0));
            }
            test::connectSample(noise, 0, filter, 0);
            test::connectSample(filter, 0, *terminal, i);
        }
        for (auto& m : modules)
            m->start();
        terminal->start();
    }
    ~NoisePatch()
    {
        terminal.reset();
        modules.clear();
    }

    void block()
    {
        stamp += kBlock;
        instance.getClock()->preClock(stamp);
        instance.getClock()->postClock(stamp);
    }

    NodletInstance instance;
    std::unique_ptr<AudioDummy> terminal;
    std::vector<std::unique_ptr<Nodlet>> modules;
    uint64_t stamp = 0;
};

void run(benchmark::State& state, bool biquad)
{
    const int n = int(state.range(0));
    NoisePatch patch(n, biquad);
    FlushDenormals flush;
    for (auto _ : state)
        patch.block();
    state.counters["per_module_sample"] = benchmark::Counter(
        double(2 * n) * kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void NoiseIntoBasicFilter(benchmark::State& state) { run(state, false); }
void NoiseIntoBiquadFilter(benchmark::State& state) { run(state, true); }

BENCHMARK(NoiseIntoBasicFilter)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(NoiseIntoBiquadFilter)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
