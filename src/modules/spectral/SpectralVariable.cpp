/*
 * Fills its spectral output with one parameter value, on frequency or magnitude ports as the
 * subclass chose at construction.
 */
#include "modules/spectral/SpectralVariable.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvik {

SpectralVariable::SpectralVariable(const char* typeId, const char* name, SignalType output) : output_(output)
{
    declare(typeId, name);
    pins(output, 0, 1);
    // Limiting the range to float's own keeps the narrowing in process from overflowing.
    const double largest = std::numeric_limits<float>::max();
    param(ParamValue, "Value").range(-largest, largest).value(0).step(0.01).unit("").decimals(5).curve(
        Parameter::CurveLinear);
}

void SpectralVariable::process()
{
    auto& frames = output_ == SignalFrequency ? frequencyPorts().out(0) : magnitudePorts().out(0);
    const double v = param(ParamValue).value();
    // The comparison reads frame 0, so an empty list or a null first frame has to be caught before
    // it.
    if (frames.empty() || !frames[0] || std::isnan(v) || static_cast<double>(frames[0][0]) == v)
        return;
    const float f = static_cast<float>(v);
    const uint32_t bins = dsp().fftBins;
    for (float* frame : frames)
        if (frame)
            std::fill(frame, frame + bins, f);
}

} // namespace tarvik
