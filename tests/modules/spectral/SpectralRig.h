#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Sample.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/iFFT.h"
#include "support/AllocationGuard.h"
#include "support/FakeNodletContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik::test {

// The analyser and the resynthesiser with their frame connectors in reach.
class OpenFFT : public FFT {
public:
    using FFT::frequencyPorts;
    using FFT::magnitudePorts;
};
class OpenIFFT : public iFFT {
public:
    using iFFT::frequencyPorts;
    using iFFT::magnitudePorts;
};

// Any spectral module with its frame connectors in reach.
template <class T>
class OpenFrames : public T {
public:
    using T::frequencyPorts;
    using T::magnitudePorts;
};

// A context that keeps its pre-clock listeners, so a rig can tick them.
class ClockedContext : public FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;
    void addPreClockListener(ClockListener* l) override { preClock.push_back(l); }
    bool removePreClockListener(ClockListener* l) override
    {
        auto it = std::find(preClock.begin(), preClock.end(), l);
        if (it == preClock.end())
            return false;
        preClock.erase(it);
        return true;
    }
    std::vector<ClockListener*> preClock;
};

// The window gain FFT -> iFFT gives input sample s before the iFFT divides
// it out: (4 / O) times the sum of analysis x synthesis window over the
// frames that cover it (frame j covers samples (j + 1)H - N ... (j + 1)H - 1
// of the stamps' hop grid).
inline double roundTripGain(const float* window, long s, int fftSize, int overlap)
{
    const long hop = fftSize / overlap;
    double gain = 0.0;
    for (long j = s / hop; j <= s / hop + overlap; ++j) {
        const long start = (j + 1) * hop - fftSize;
        if (s >= start && s < start + fftSize)
            gain += static_cast<double>(window[s - start]) * window[s - start];
    }
    return 4.0 / overlap * gain;
}

// What FFT -> iFFT makes of input sample s: 1 (the input itself) wherever
// the windows leave something to divide out; where they all but vanish (a
// tapered window without overlap) the division is bounded at a hundredth
// of the largest gain and the sample comes back attenuated.
inline double finishedGain(const float* window, long s, int fftSize, int overlap)
{
    const long hop = fftSize / overlap;
    double largest = 0.0;
    for (long i = 0; i < hop; ++i)
        largest = std::max(largest, roundTripGain(window, fftSize + i, fftSize, overlap));
    const double gain = roundTripGain(window, fftSize + s % hop, fftSize, overlap);
    return gain / std::max(gain, largest * 1e-2);
}

// One frame module run block by block on its own settings: the pre-clock
// listeners ticked with the block stamp, then process() under an
// AllocationGuard; sample output 0, when there is one, is captured.
template <class T>
class FrameBench {
public:
    FrameBench(int32_t block = 256, int32_t fftSize = 512, int32_t overlap = 2, int32_t rate = 44100)
        : dsp(std::make_unique<DSPInfo>(rate, block, fftSize, overlap, 0, 0)), context(dsp.get())
    {
        module.setContext(&context);
        module.init(&context, dsp.get());
        module.start();
    }
    ~FrameBench() { module.stop(); }
    void run(size_t blocks = 1)
    {
        for (size_t b = 0; b < blocks; ++b) {
            for (ClockListener* l : context.preClock)
                l->clockTick(stamp, 1);
            const uint64_t before = AllocationGuard::allocations();
            {
                AllocationGuard guard;
                module.setCurrentStamp(stamp);
                module.process();
            }
            allocations += AllocationGuard::allocations() - before;
            if (module.getNumOutputs(SignalSample) > 0) {
                const Sample* y = module.getSampleOutputBuffer(0);
                output.insert(output.end(), y, y + dsp->bufferSize);
            }
            stamp += dsp->bufferSize;
        }
    }
    uint32_t bins() const { return dsp->fftBins; }

    std::unique_ptr<DSPInfo> dsp;
    ClockedContext context;
    OpenFrames<T> module;
    std::vector<Sample> output;
    uint64_t stamp = 0;
    uint64_t allocations = 0;
};

// Runs an FFT, optionally followed by an iFFT reading its frames, block by
// block as the engine does: pre-clock ticks with the block stamp, then the
// analysis, then the resynthesis. Every process() runs under an
// AllocationGuard; allocations() counts what they allocated.
class SpectralRig {
public:
    SpectralRig(int32_t rate, int32_t block, int32_t fftSize, int32_t overlap, bool withIFFT = true)
        : dsp(std::make_unique<DSPInfo>(rate, block, fftSize, overlap, 0, 0)), context(dsp.get())
    {
        fft = adopt(std::make_unique<OpenFFT>());
        if (withIFFT)
            ifft = adopt(std::make_unique<OpenIFFT>());
        input.assign(dsp->bufferSize, 0.0);
        fft->setSampleInputPointer(0, input.data());
    }
    ~SpectralRig()
    {
        for (auto& m : modules)
            m->stop();
    }

    template <class T>
    T* adopt(std::unique_ptr<T> module)
    {
        T* raw = module.get();
        raw->setContext(&context);
        raw->init(&context, dsp.get());
        raw->start();
        modules.emplace_back(std::move(module));
        return raw;
    }

    uint32_t frames() const { return dsp->framesPerBlock; }
    uint32_t bins() const { return dsp->fftBins; }
    const float* magnitude(size_t slot) const { return fft->magnitudePorts().out(0)[slot]; }
    const float* frequency(size_t slot) const { return fft->frequencyPorts().out(0)[slot]; }

    void setWindow(int type)
    {
        for (auto& m : modules)
            set(*m, FrameClockedNodlet::ParamWindowType, type);
    }
    // As the GUI sets a parameter: through the module, then announced.
    static void set(Nodlet& module, int id, double value)
    {
        Parameter* p = module.getParameter(id);
        ASSERT_NE(p, nullptr);
        if (p->getType() == Parameter::BoolType)
            module.setParameterBool(p, value > 0.5);
        else
            module.setParameterDouble(p, value);
        module.fireParameterUpdate(p, true);
    }

    // One block of signal (from signal[position], zeros past its end).
    void runBlock(const std::vector<Sample>& signal)
    {
        const uint32_t b = dsp->bufferSize;
        for (uint32_t t = 0; t < b; ++t)
            input[t] = position + t < signal.size() ? signal[position + t] : 0.0;
        for (ClockListener* l : context.preClock)
            l->clockTick(stamp, 1);
        const uint64_t before = AllocationGuard::allocations();
        {
            AllocationGuard guard;
            fft->setCurrentStamp(stamp);
            fft->process();
            if (ifft) {
                for (size_t f = 0; f < frames(); ++f) {
                    ifft->magnitudePorts().in(0)[f] = fft->magnitudePorts().out(0)[f];
                    ifft->frequencyPorts().in(0)[f] = fft->frequencyPorts().out(0)[f];
                }
                ifft->setCurrentStamp(stamp);
                ifft->process();
            }
        }
        allocations += AllocationGuard::allocations() - before;
        if (ifft) {
            const Sample* y = ifft->getSampleOutputBuffer(0);
            output.insert(output.end(), y, y + b);
        }
        position += b;
        stamp += b;
    }
    // A block in which the modules are not processed: the clock still ticks.
    void skipBlock()
    {
        for (ClockListener* l : context.preClock)
            l->clockTick(stamp, 1);
        position += dsp->bufferSize;
        stamp += dsp->bufferSize;
    }
    void run(const std::vector<Sample>& signal, size_t blocks)
    {
        for (size_t i = 0; i < blocks; ++i)
            runBlock(signal);
    }

    std::unique_ptr<DSPInfo> dsp;
    ClockedContext context;
    std::vector<std::unique_ptr<Nodlet>> modules;
    OpenFFT* fft = nullptr;
    OpenIFFT* ifft = nullptr;
    std::vector<Sample> input;
    std::vector<Sample> output;
    uint64_t position = 0;
    uint64_t stamp = 0;
    uint64_t allocations = 0;
};

} // namespace tarvik::test
