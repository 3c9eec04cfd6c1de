#include "modules/audio/envelopes/BasicSmoother.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

BasicSmoother::BasicSmoother()
{
    typeId = "com.tarvik.Smoother.basic";
    displayName = "Smoother (basic)";
    setChannels(SignalSample, 2, 1);
    capabilityFlags |= FlagStepByStep;
    guiType = GUINone;
}

void BasicSmoother::nameConnectors()
{
    inputPins[1].name = "Smooth time in samples";
}

inline double BasicSmoother::smooth(Sample x, Sample time)
{
    const double n = time;
    if (n != cachedTime_) {
        // Zero, negative and not-a-number times give 0; a coefficient above 1
        // would make the filter unstable.
        coefficient_ = ModuleMath::decayCoefficient(n);
        cachedTime_ = n;
    }
    const double v = std::isfinite(x) ? double(x) : 0.0;
    state_ = (state_ - v) * coefficient_ + v;
    return state_;
}

void BasicSmoother::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const Sample* x = sampleInPtr[0];
    const Sample* t = sampleInPtr[1];
    Sample* out = sampleOut[0];
    for (uint32_t k = 0; k < n; ++k)
        out[k] = static_cast<Sample>(smooth(x[k], t[k]));
    state_ = ModuleMath::flushState(state_);
}

void BasicSmoother::processSample()
{
    sampleOutStep[0] = static_cast<Sample>(smooth(sampleInStep[0], sampleInStep[1]));
    state_ = ModuleMath::flushState(state_);
}

} // namespace tarvik
