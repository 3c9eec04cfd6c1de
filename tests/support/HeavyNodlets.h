#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"

#include <cmath>
#include <cstdint>

namespace tarvik::test {

// A source with state: a chirp through a cascade of one-pole filters, run
// `passes` times per block so that it costs a measurable amount of time.
// Its output depends on every earlier block, so a skipped or repeated block
// shows in the samples.
class HeavySource : public Nodlet {
public:
    HeavySource(double seed, int passes) : seed_(seed), passes_(passes)
    {
        declare("com.tarvik.test.HeavySource", "Heavy Source");
        setChannels(SignalSample, 0, 1);
    }
    void process() override
    {
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
            double x = std::sin(phase_);
            phase_ += 0.001 * seed_ + 1e-7 * double(counter_++);
            for (int p = 0; p < passes_; ++p) {
                state_[p % 8] += 0.05 * (x - state_[p % 8]);
                x = state_[p % 8];
            }
            out[k] = Sample(x);
        }
    }

private:
    double seed_;
    int passes_;
    double phase_ = 0.0;
    uint64_t counter_ = 0;
    double state_[8] = {};
};

// Sums its sample inputs into one output.
class SumNodlet : public Nodlet {
public:
    explicit SumNodlet(uint32_t inputs)
    {
        declare("com.tarvik.test.Sum", "Sum");
        setChannels(SignalSample, inputs, 1);
    }
    void process() override
    {
        Sample* out = samplePorts().out(0);
        for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
            Sample s = 0;
            for (uint32_t i = 0; i < getNumInputs(SignalSample); ++i)
                s += samplePorts().in(i)[k];
            out[k] = s;
        }
    }
    Sample* output() const { return samplePorts().out(0); }
};

// Cables producer output `out` into listener input `in`, as a group does.
inline void connectSample(Nodlet& producer, int out, Nodlet& listener, int in)
{
    listener.addInputConnection(&producer, Link{producer.getUID(), out, listener.getUID(), in});
    listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
    producer.channelConnectionOperation(Nodlet::Outputs, out, Nodlet::Connect);
}

} // namespace tarvik::test
