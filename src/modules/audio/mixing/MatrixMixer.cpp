/*
 * Sums each input into each output through one ramped gain per cell. A parameter change only sets
 * a target on its cell's ramp, and process or processSample draws the gains from there. Parameter
 * ids, the cells_ vector and the loops all count input by input with the output running fastest,
 * so a change to that order has to be made in all of them.
 */
#include "modules/audio/mixing/MatrixMixer.h"

#include "model/context/DSPInfo.h"
#include "model/module/TypeIdForSize.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

// n_ is declared before cells_, so the clamped size, not the argument, sets the number of cells.
MatrixMixer::MatrixMixer(uint32_t size, bool stereo)
    : n_(std::clamp<uint32_t>(size, 1, 64)), stereo_(stereo), rampLength_(ParameterRamp::lengthFor(44100.0)),
      cells_(n_ * n_)
{
    declare(typeIdForSize(kTypeIds, {n_, stereo_}, {4u, stereo_}, n_), "Matrix Mixer").addFlags(FlagStepByStep);
    // A stereo size of 4 has 8 inputs and 8 outputs but still 16 cells, as both channels of a pair
    // share one gain.
    const uint32_t channels = stereo_ ? 2 * n_ : n_;
    pins(SignalSample, channels, channels);

    char name[48];
    for (uint32_t i = 1; i <= n_; ++i) {
        for (uint32_t o = 1; o <= n_; ++o) {
            // Names count from 1 and ids from 0: with n = 4, In 2 Out 3 is id 2 + 4 * 1 = 6.
            std::snprintf(name, sizeof name, " In %u Out %u", i, o);
            param(cellId(i - 1, o - 1), name)
                .range(0, kMaxGain)
                .value(0)
                .step(0.01)
                .unit("dB")
                .decimals(3)
                .curve(Parameter::CurveAmplitudeCube)
                .control(Control::Knob);
        }
    }
}

void MatrixMixer::initialize()
{
    rampLength_ = ParameterRamp::lengthFor(getDSPInfo() ? dsp().sampleRate : 0.0);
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
    DeclaredNodlet::parameterChanged(id, p);
    const auto cells = static_cast<int32_t>(n_ * n_);
    if (id == AllParameters) {
        // A full reload fades every cell in from silence.
        for (int32_t c = 0; c < cells; ++c)
            cells_[static_cast<size_t>(c)].setTargetFrom(0.0, param(FirstCell + c).value());
        return;
    }
    // Ids outside the matrix have already gone to the base class and touch no cell.
    if (id >= FirstCell && id < FirstCell + cells)
        cells_[static_cast<size_t>(id - FirstCell)].setTarget(param(id).value());
}

void MatrixMixer::process()
{
    const uint32_t n = blockSize();
    const uint32_t channels = stereo_ ? 2 : 1;
    const uint32_t outputs = n_ * channels;
    // The cells below add to the outputs, so the old contents have to go first.
    for (uint32_t k = 0; k < outputs; ++k)
        std::fill(out(k), out(k) + n, Sample(0));

    for (uint32_t i = 0; i < n_; ++i) {
        for (uint32_t o = 0; o < n_; ++o) {
            const ParameterRamp::Block b = cells_[i * n_ + o].nextBlock(n);
            // Skips silent cells only when no ramp samples are left: a cell fading to 0 still has
            // a count and is mixed to its end.
            if (b.count == 0 && b.rest == 0.0)
                continue;
            for (uint32_t c = 0; c < channels; ++c) {
                // In stereo, the right channel (c = 1) of the second pair (i = 1) is pin 1 * 2 + 1
                // = 3.
                const Sample* x = in(i * channels + c);
                Sample* y = out(o * channels + c);
                // Restarted for each channel, so left and right get the same gains; the ramp
                // itself is asked once per cell.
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
    const uint32_t outputs = n_ * channels;
    for (uint32_t k = 0; k < outputs; ++k)
        stepOut(k) = 0;
    for (uint32_t i = 0; i < n_; ++i) {
        for (uint32_t o = 0; o < n_; ++o) {
            // Drawn outside the channel loop, or a stereo cell would take two ramp steps per
            // sample.
            const double g = cells_[i * n_ + o].nextSample();
            for (uint32_t c = 0; c < channels; ++c)
                stepOut(o * channels + c) += static_cast<Sample>(g * stepIn(i * channels + c));
        }
    }
}

} // namespace tarvik
