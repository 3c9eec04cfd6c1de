#include "modules/audio/mixing/MatrixMixer.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

MatrixMixer::MatrixMixer(uint32_t size, bool stereo)
    : n_(std::clamp<uint32_t>(size, 1, 64)), stereo_(stereo), rampLength_(ParameterRamp::lengthFor(44100.0)),
      cells_(n_ * n_)
{
    const uint32_t pins = stereo_ ? 2 * n_ : n_;
    setChannels(SignalSample, pins, pins);
    typeId = std::string("com.tarvik.MatrixMixer") + (stereo_ ? "S" : "") + "_" + std::to_string(n_);
    displayName = "Matrix Mixer";

    char name[48];
    for (uint32_t i = 1; i <= n_; ++i) {
        for (uint32_t o = 1; o <= n_; ++o) {
            std::snprintf(name, sizeof name, " In %u Out %u", i, o);
            addParameter(new Parameter(this, static_cast<int>((o - 1) + n_ * (i - 1)), name, 0.0, 0.0, kMaxGain,
                                       0.01, toGUIKind(Control::Knob), true, "dB", 3, Parameter::CurveAmplitudeCube));
        }
    }
    capabilityFlags |= FlagStepByStep;
}

void MatrixMixer::initialize()
{
    rampLength_ = ParameterRamp::lengthFor(dspInfo ? dspInfo->sampleRate : 0.0);
    for (ParameterRamp& cell : cells_)
        cell.setLength(rampLength_, false);
}

void MatrixMixer::dspInfoChanged()
{
    // Running ramps keep their steps and counts; later ramps take the new length.
    initialize();
}

void MatrixMixer::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    const uint32_t cells = n_ * n_;
    if (id == AllParameters) {
        // A full reload fades every cell in from silence.
        for (uint32_t c = 0; c < cells; ++c) {
            double value = 0.0;
            if (Parameter* q = getParameter(static_cast<int>(c)))
                q->getValue(value);
            cells_[c].setTargetFrom(0.0, value);
        }
        return;
    }
    if (id < 0 || static_cast<uint32_t>(id) >= cells)
        return;
    double value = 0.0;
    if (Parameter* q = p ? p : getParameter(id); q && q->getValue(value))
        cells_[id].setTarget(value);
}

void MatrixMixer::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const uint32_t channels = stereo_ ? 2 : 1;
    const uint32_t pins = n_ * channels;
    for (uint32_t k = 0; k < pins; ++k)
        std::fill(sampleOut[k], sampleOut[k] + n, Sample(0));

    for (uint32_t i = 0; i < n_; ++i) {
        for (uint32_t o = 0; o < n_; ++o) {
            const ParameterRamp::Block b = cells_[i * n_ + o].nextBlock(n);
            if (b.count == 0 && b.rest == 0.0)
                continue;
            for (uint32_t c = 0; c < channels; ++c) {
                const Sample* x = sampleInPtr[i * channels + c];
                Sample* y = sampleOut[o * channels + c];
                double g = b.start;
                for (uint32_t t = 0; t < b.count; ++t) {
                    y[t] += static_cast<Sample>(g * x[t]);
                    g += b.step;
                }
                const double rest = b.rest;
                for (uint32_t t = b.count; t < n; ++t)
                    y[t] += static_cast<Sample>(rest * x[t]);
            }
        }
    }
}

void MatrixMixer::processSample()
{
    const uint32_t channels = stereo_ ? 2 : 1;
    const uint32_t pins = n_ * channels;
    for (uint32_t k = 0; k < pins; ++k)
        sampleOutStep[k] = 0;
    for (uint32_t i = 0; i < n_; ++i) {
        for (uint32_t o = 0; o < n_; ++o) {
            const double g = cells_[i * n_ + o].nextSample();
            for (uint32_t c = 0; c < channels; ++c)
                sampleOutStep[o * channels + c] += static_cast<Sample>(g * sampleInStep[i * channels + c]);
        }
    }
}

} // namespace tarvik
