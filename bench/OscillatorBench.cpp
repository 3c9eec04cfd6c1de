// N oscillators playing a saw at 440 Hz (frequency and amplitude from one
// constant each), summed into one terminal that pulls them at the end of
// every block. The counter reports the time per oscillator per sample, on
// the band-limited and on the plain table path; and the time-domain
// convolver's block at several block sizes (its cost grows with the square).
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/workers/FlushDenormals.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/routing/AudioDummy.h"
#include "modules/math/Constant.h"
#include "modules/generators/TimeDomainConvolver.h"
#include "modules/generators/ToneGenerator.h"
#include "support/HeavyNodlets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace oscillator_bench {

using namespace tarvik;

// Stores the value first and then reports the change by hand, so that parameterChanged gets a
// parameter already holding the new value.
void setParameter(Nodlet& module, int id, double value)
{
    module.getParameter(id)->setValue(value);
    module.parameterChanged(id, module.getParameter(id));
}

// Owns the whole graph: modules[0] and modules[1] are the shared constants, followed by the
// oscillators or the convolver.
struct GeneratorPatch {
    // n oscillators, or one convolver when n is 0.
    GeneratorPatch(int n, bool bandLimited, int block) : block_(block)
    {
        HostGUITimer::instance();
        instance.init(44100, block, "", false);
        DSPInfo* dsp = instance.getDSPInfo();
        // The terminal needs one input per oscillator, so n = 64 gives 64; the convolver (n = 0)
        // connects two outputs and needs 2.
        const uint32_t sinks = n > 0 ? uint32_t(n) : 2u;
        terminal = std::make_unique<AudioDummy>(sinks, true);
        terminal->init(&instance, dsp);
        // The order matters: 440 becomes modules[0] and is wired as the frequency below, 0.5
        // becomes modules[1], the amplitude.
        for (double value : {440.0, 0.5}) {
            modules.push_back(std::make_unique<Constant>(0));
            modules.back()->init(&instance, dsp);
            setParameter(*modules.back(), Constant::Value, value);
        }
        // These refer to the modules themselves, not to the vector's slots, so they stay valid
        // when later push_backs reallocate the vector.
        Nodlet& frequency = *modules[0];
        Nodlet& amplitude = *modules[1];
        if (n == 0) {
            modules.push_back(std::make_unique<TimeDomainConvolver>());
            Nodlet& conv = *modules.back();
            conv.init(&instance, dsp);
            test::connectSample(frequency, 0, conv, 0);
            test::connectSample(amplitude, 0, conv, 1);
            test::connectSample(conv, 0, *terminal, 0);
            test::connectSample(conv, 1, *terminal, 1);
        }
        for (int i = 0; i < n; ++i) {
            modules.push_back(std::make_unique<ToneGenerator>());
            Nodlet& osc = *modules.back();
            osc.init(&instance, dsp);
            setParameter(osc, ToneGenerator::WaveType, ToneGenerator::Saw);
            setParameter(osc, ToneGenerator::BandLimited, bandLimited ? 1 : 0);
            test::connectSample(frequency, 0, osc, ToneGenerator::Frequency);
            test::connectSample(amplitude, 0, osc, ToneGenerator::Amplitude);
            test::connectSample(osc, 0, *terminal, i);
        }
        // Modules start only once all connections are made, and the terminal that pulls them
        // starts last.
        for (auto& m : modules)
            m->start();
        terminal->start();
    }
    // The terminal goes before the modules that feed it, and both go while the instance and its
    // DSPInfo still exist.
    ~GeneratorPatch()
    {
        terminal.reset();
        modules.clear();
    }

    // The stamp advances before the clock calls, so with 256-sample blocks the first block runs at
    // 256, the next at 512. Both calls must get the same stamp.
    void block()
    {
        stamp += uint64_t(block_);
        instance.getClock()->preClock(stamp);
        instance.getClock()->postClock(stamp);
    }

    // Declared first and so destroyed last, since the modules were initialised with a pointer to
    // it.
    NodletInstance instance;
    std::unique_ptr<AudioDummy> terminal;
    std::vector<std::unique_ptr<Nodlet>> modules;
    uint64_t stamp = 0;
    int block_;
};

// Each iteration counts n * 256 oscillator samples, 16384 for n = 64; the inverted rate turns that
// into seconds per one of them. The constants and the terminal add to the time but not to the
// count.
void runOscillators(benchmark::State& state, bool bandLimited)
{
    const int n = int(state.range(0));
    GeneratorPatch patch(n, bandLimited, 256);
    FlushDenormals flush;
    for (auto _ : state)
        patch.block();
    state.counters["per_module_sample"] = benchmark::Counter(
        double(n) * 256, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BandLimitedSaw(benchmark::State& state) { runOscillators(state, true); }
void PlainTableSaw(benchmark::State& state) { runOscillators(state, false); }

// With n = 0 no oscillator is built, so the false for bandLimited has no effect. As the cost of a
// block grows with the square of its size, per_sample should grow about in line with the size.
void TimeDomainConvolverBlock(benchmark::State& state)
{
    const int block = int(state.range(0));
    GeneratorPatch patch(0, false, block);
    FlushDenormals flush;
    for (auto _ : state)
        patch.block();
    state.counters["per_sample"] = benchmark::Counter(
        double(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BandLimitedSaw)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainTableSaw)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(TimeDomainConvolverBlock)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace oscillator_bench
