#include "modules/audio/envelopes/Smoother.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

Smoother::Smoother()
{
    typeId = "com.tarvik.Smoother";
    displayName = "Smoother";
    setChannels(SignalSample, 1, 1);
    addParameter(new Parameter(this, 0, "Time", 10.0, 1.0, 60000.0, 0.01, toGUIKind(Control::Slider), true, "ms", 3, 0));
    capabilityFlags |= FlagStepByStep;
}

void Smoother::updateCoefficient()
{
    double ms = 0.0;
    getParameter(0)->getValue(ms);
    coefficient_ = ModuleMath::decayCoefficient(dspInfo->samplesPerMs * ms);
}

void Smoother::dspInfoChanged()
{
    state_ = 0.0;
    updateCoefficient();
}

void Smoother::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const double c = coefficient_;
    double y = state_;
    const Sample* x = sampleInPtr[0];
    Sample* out = sampleOut[0];
    for (uint32_t k = 0; k < n; ++k) {
        const double v = std::isfinite(x[k]) ? double(x[k]) : 0.0;
        y = (y - v) * c + v;
        out[k] = static_cast<Sample>(y);
    }
    state_ = ModuleMath::flushState(y);
}

void Smoother::stop()
{
    Nodlet::stop();
    state_ = 0.0;
}

void Smoother::processSample()
{
    const Sample x = sampleInStep[0];
    const double v = std::isfinite(x) ? double(x) : 0.0;
    const double y = (state_ - v) * coefficient_ + v;
    sampleOutStep[0] = static_cast<Sample>(y);
    state_ = ModuleMath::flushState(y);
}

void Smoother::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if ((id == 0 || id == AllParameters) && dspInfo)
        updateCoefficient();
}

} // namespace tarvik
