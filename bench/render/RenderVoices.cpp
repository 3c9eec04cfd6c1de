/*
 * Renders test voices: a table oscillator and a one-pole low-pass compute their samples in
 * process(), while a sink collects the result from a post-clock callback. The rate-dependent
 * coefficients are worked out in dspInfoChanged(), which initialize() also calls, so the sample
 * loops do no setup. Phase and filter state carry over from block to block, keeping the signal
 * continuous.
 */
#include "RenderVoices.h"

#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"

#include <algorithm>
#include <cmath>

namespace tarvik::bench {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kTablePoints = 512;

const float* cosineTable()
{
    static const std::vector<float> table = [] {
        // One extra point repeats the first, so index 511 can still read index + 1 when
        // interpolating.
        std::vector<float> t(kTablePoints + 1);
        for (int i = 0; i <= kTablePoints; ++i)
            t[size_t(i)] = float(std::cos(kTwoPi * i / kTablePoints));
        return t;
    }();
    return table.data();
}

} // namespace

TableOscillator::TableOscillator(double frequency) : frequency_(frequency)
{
    declare("com.tarvik.bench.TableOscillator", "Table Oscillator");
    setChannels(SignalSample, 0, 1);
}

void TableOscillator::dspInfoChanged()
{
    // Without DSP info the increment stays 0. A full cycle is 2^32: 12000 Hz at 48000 gives 2^30,
    // a quarter cycle per sample.
    if (getDSPInfo())
        increment_ = uint32_t(frequency_ / dsp().sampleRate * 4294967296.0);
}

void TableOscillator::process()
{
    const float* table = cosineTable();
    Sample* out = samplePorts().out(0);
    for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
        const uint32_t index = phase_ >> 23;                     // 9 bits: 512 points
        const float fraction = float(phase_ & 0x7FFFFF) * (1.0f / 8388608.0f);
        out[k] = Sample(table[index] + fraction * (table[index + 1] - table[index]));
        // Unsigned overflow wraps the phase at the end of a cycle.
        phase_ += increment_;
    }
}

OnePoleLowPass::OnePoleLowPass(double cutoff) : cutoff_(cutoff)
{
    declare("com.tarvik.bench.OnePoleLowPass", "One-Pole Low-Pass");
    setChannels(SignalSample, 1, 1);
}

void OnePoleLowPass::dspInfoChanged()
{
    // The clamp keeps 1 - c from going negative; at 48000, cutoffs above about 7639 Hz pass the
    // input unchanged.
    if (getDSPInfo())
        c_ = std::min(1.0, kTwoPi * cutoff_ / dsp().sampleRate);
}

void OnePoleLowPass::process()
{
    const Sample* in = samplePorts().in(0);
    Sample* out = samplePorts().out(0);
    double y = y_;
    for (uint32_t k = 0; k < dsp().bufferSize; ++k) {
        y = c_ * double(in[k]) + (1.0 - c_) * y;
        out[k] = Sample(y);
    }
    y_ = y;
}

RenderSink::RenderSink(size_t frames)
{
    declare("com.tarvik.bench.RenderSink", "Render Sink");
    setChannels(SignalSample, 1, 0);
    interleaved_.reserve(frames * 2);
}

RenderSink::~RenderSink()
{
    if (attached_ && getContext())
        getContext()->removePostClockListener(this);
}

void RenderSink::initialize()
{
    // The flag keeps a repeated initialize() from registering the listener twice.
    if (!attached_ && getContext()) {
        getContext()->addPostClockListener(this);
        attached_ = true;
    }
}

void RenderSink::clockTick(uint64_t stamp, int)
{
    gatherInputs(stamp, true);
    const Sample* in = getSampleInput(0);
    const uint32_t n = dsp().bufferSize;
    // A block that doesn't fit is dropped whole, so push_back never reallocates during a tick.
    if (interleaved_.size() + 2 * size_t(n) > interleaved_.capacity())
        return;
    for (uint32_t k = 0; k < n; ++k) {
        const float v = float(in[k]);
        interleaved_.push_back(v);
        interleaved_.push_back(v);
    }
}

} // namespace tarvik::bench
