/*
 * Holds one module together with its settings, context and input buffers, so that a test can fill
 * the inputs, run blocks and read the output frames. The constructor prepares and starts the
 * module and then points its input ports at vectors owned here; from then on a test changes values
 * in place and calls run(). Heap allocations made during process() add up in a public counter for
 * the test to check.
 */
#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Sample.h"
#include "support/AllocationGuard.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace tarvik::test {

// One per-bin module on its own settings (44.1 kHz; by default block 512,
// FFT 512, overlap 4: F = 4 frames of N = 256 bins), with input frames the
// test owns: freqIn[pin][frame] and magIn[pin][frame], every slot its own
// frame. Sample inputs read gate/reset blocks, zeros until set. Every
// process() runs under an AllocationGuard.
template <class T, class Context = FakeNodletContext>
class PerBinBench {
public:
    // Makes the port accessors public, for the wiring here and for reading the outputs.
    class Open : public T {
    public:
        using T::frequencyPorts;
        using T::magnitudePorts;
    };

    explicit PerBinBench(int32_t block = 512, int32_t fftSize = 512, int32_t overlap = 4, int32_t rate = 44100)
        : dsp(std::make_unique<DSPInfo>(rate, block, fftSize, overlap, 0, 0)), context(dsp.get())
    {
        module.setContext(&context);
        module.init(&context, dsp.get());
        module.start();
        // Comes after init() because the buffers are sized from the module's input counts and the
        // DSP settings.
        wire();
    }
    // Stops the module while the input buffers still exist; as later members they are destroyed
    // before it.
    ~PerBinBench() { module.stop(); }

    uint32_t frames() const { return dsp->framesPerBlock; }
    uint32_t bins() const { return dsp->fftBins; }

    // Fills every input frame from gen(pin kind, pin, frame, bin).
    template <class Gen>
    void fill(Gen gen)
    {
        // All frequency pins come first, then all magnitude pins, each in frame and bin order. A
        // generator with a running state, such as a seeded one, relies on this fixed order to
        // repeat its values.
        for (size_t p = 0; p < freqIn.size(); ++p)
            for (size_t i = 0; i < frames(); ++i)
                for (size_t j = 0; j < bins(); ++j)
                    freqIn[p][i][j] = gen(true, p, i, j);
        for (size_t p = 0; p < magIn.size(); ++p)
            for (size_t i = 0; i < frames(); ++i)
                for (size_t j = 0; j < bins(); ++j)
                    magIn[p][i][j] = gen(false, p, i, j);
    }
    // Uniform values in lo .. hi from a fixed seed.
    void fillRandom(uint32_t seed, float lo = 0.0f, float hi = 1.0f)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(lo, hi);
        fill([&](bool, size_t, size_t, size_t) { return u(rng); });
    }

    void set(int id, double value)
    {
        Parameter* p = module.getParameter(id);
        // An unknown id fails the test and leaves set() at once, so nothing is changed.
        ASSERT_NE(p, nullptr);
        if (p->getType() == Parameter::BoolType)
            module.setParameterBool(p, value > 0.5);
        else
            module.setParameterDouble(p, value);
        module.fireParameterUpdate(p, true);
    }

    void run(size_t blocks = 1)
    {
        for (size_t b = 0; b < blocks; ++b) {
            // Only process() runs under the guard, and only the difference is added, so
            // allocations by the test itself do not count.
            const uint64_t before = AllocationGuard::allocations();
            {
                AllocationGuard guard;
                module.process();
            }
            allocations += AllocationGuard::allocations() - before;
        }
    }

    const float* freqOut(size_t frame, size_t pin = 0) { return module.frequencyPorts().out(pin)[frame]; }
    const float* magOut(size_t frame, size_t pin = 0) { return module.magnitudePorts().out(pin)[frame]; }

    // The order of these members matters: the context is built from dsp, and the module is
    // destroyed before both.
    std::unique_ptr<DSPInfo> dsp;
    Context context;
    Open module;
    // The ports hold raw pointers into the innermost vectors, so write to the elements but never
    // resize or replace a vector.
    std::vector<std::vector<std::vector<float>>> freqIn, magIn;  // [pin][frame][bin]
    std::vector<std::vector<Sample>> sampleIn;                   // [pin][sample]
    uint64_t allocations = 0;

private:
    void wire()
    {
        const auto make = [&](auto& lanes, auto& ports, size_t count) {
            // All buffers get their final size before any address is handed to a port.
            lanes.assign(count, std::vector<std::vector<float>>(frames(), std::vector<float>(bins(), 0.0f)));
            for (size_t p = 0; p < count; ++p)
                for (size_t i = 0; i < frames(); ++i)
                    ports.in(p)[i] = lanes[p][i].data();
        };
        make(freqIn, module.frequencyPorts(), module.getNumInputs(SignalFrequency));
        make(magIn, module.magnitudePorts(), module.getNumInputs(SignalMagnitude));
        sampleIn.assign(module.getNumInputs(SignalSample), std::vector<Sample>(dsp->bufferSize, 0.0));
        for (size_t p = 0; p < sampleIn.size(); ++p)
            module.setSampleInputPointer(static_cast<int32_t>(p), sampleIn[p].data());
    }
};

} // namespace tarvik::test
