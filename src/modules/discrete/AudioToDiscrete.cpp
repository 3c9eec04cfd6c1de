/*
 * Turns each audio block into discrete events according to the sampling type. Every mode shares
 * lastValue_, which start() resets and which survives from block to block, so after a change of
 * mode the new one compares against what the former one left. Without a cable on the input,
 * process() returns early and leaves that value alone.
 */
#include "modules/discrete/AudioToDiscrete.h"

#ifdef NODLET_DISCRETE

#include <cmath>

namespace tarvik {

namespace {

constexpr double kSmallestNormal = 2.2250738585072014e-308;

bool differs(double a, double b)
{
    // Unlike !=, this is false when either side is NaN, so a NaN is neither sent nor stored by the
    // modes that compare.
    return a < b || a > b;
}

} // namespace

AudioToDiscrete::AudioToDiscrete()
{
    declare(kTypeId, "Audio To Discrete");
    pins(SignalSample, 1, 0);
    pins(SignalDiscrete, 0, 1);
    param(SamplingType, "Sampling Type")
        .choices({"All Changes", "Minimum Value of Each Buffer", "Minimum Value of Each Buffer If Different",
                  "Maximum Value of Each Buffer", "Maximum Value of Each Buffer If Different",
                  "Average Value of Each Buffer", "Average Value of Each Buffer If Different"});
}

void AudioToDiscrete::start()
{
    // Ordinary samples differ from this value, so the first one after a start is sent even when it
    // is 0.
    lastValue_ = kStartValue;
}

void AudioToDiscrete::emit(double value, uint32_t offset)
{
    DiscreteEvent e;
    e.offset = offset;
    e.value = value;
    discreteOutput(0).push_back(e);
}

void AudioToDiscrete::process()
{
    if (connections(0) == 0)
        return;
    const int32_t mode = param(SamplingType).choice();
    const Sample* x = in(0);
    const uint32_t n = blockSize();
    switch (mode) {
    case AllChanges:
        // After a start, samples 0, 0, 0.5, 0.5 give two events: 0 at offset 0 and 0.5 at offset
        // 2.
        for (uint32_t i = 0; i < n; ++i) {
            const double v = x[i];
            if (differs(v, lastValue_)) {
                emit(v, i);
                lastValue_ = v;
            }
        }
        break;
    case Minimum: {
        // A block in which no sample qualifies (only infinite samples) right
        // after a start sends nothing rather than the start value.
        double m = kStartValue;
        bool kept = false;
        for (uint32_t i = 0; i < n; ++i) {
            const double v = x[i];
            // Magnitudes are compared but the signed sample is kept: 0.5, -0.2, 0.3 sends -0.2.
            if (!(std::fabs(v) >= m)) {
                lastValue_ = v;
                m = std::fabs(v);
                kept = true;
            }
        }
        if (kept || lastValue_ != kStartValue)
            emit(lastValue_, 0);
        break;
    }
    case MinimumIfDifferent: {
        // w begins as the last value, so a block in which no sample qualifies compares equal and
        // sends nothing.
        double w = lastValue_, m = kStartValue;
        for (uint32_t i = 0; i < n; ++i)
            if (std::fabs(x[i]) < m) {
                w = x[i];
                m = std::fabs(x[i]);
            }
        if (differs(w, lastValue_)) {
            emit(w, 0);
            lastValue_ = w;
        }
        break;
    }
    case Maximum: {
        // Silence right after a start keeps nothing: nothing is sent, never
        // the start value.
        double m = kSmallestNormal;
        bool kept = false;
        for (uint32_t i = 0; i < n; ++i)
            if (std::fabs(x[i]) > m) {
                lastValue_ = x[i];
                m = std::fabs(x[i]);
                kept = true;
            }
        // A silent block later on repeats the value kept before it: after 0.8, silence sends 0.8
        // again.
        if (kept || lastValue_ != kStartValue)
            emit(lastValue_, 0);
        break;
    }
    case MaximumIfDifferent: {
        // Zeros and subnormal samples don't exceed this floor, so silence leaves w unchanged and
        // sends nothing.
        double w = lastValue_, m = kSmallestNormal;
        for (uint32_t i = 0; i < n; ++i)
            if (std::fabs(x[i]) > m) {
                w = x[i];
                m = std::fabs(x[i]);
            }
        if (differs(w, lastValue_)) {
            emit(w, 0);
            lastValue_ = w;
        }
        break;
    }
    case Average:
    case AverageIfDifferent: {
        double sum = 0.0;
        for (uint32_t i = 0; i < n; ++i)
            sum += x[i];
        // The average is signed: 1, -1, 0.5, 0.5 gives 0.25. An empty block counts as 0 rather
        // than dividing by zero.
        const double a = n ? sum / n : 0.0;
        if (mode == Average) {
            lastValue_ = a;
            emit(a, 0);
        } else if (differs(a, lastValue_)) {
            emit(a, 0);
            lastValue_ = a;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace tarvik

#endif
