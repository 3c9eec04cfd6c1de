#include "modules/audio/envelopes/EnvelopeFollower.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

EnvelopeFollower::EnvelopeFollower()
{
    typeId = "com.tarvik.EnvelopeFollower";
    displayName = "Envelope Follower";
    setChannels(SignalSample, 1, 2);
    addParameter(new Parameter(this, 0, "Attack", 500.0, 1.0, 60000.0, 0.01, toGUIKind(Control::Slider), true, "ms", 3, 0));
    addParameter(new Parameter(this, 1, "Release", 500.0, 1.0, 60000.0, 0.01, toGUIKind(Control::Slider), true, "ms", 3, 0));
    capabilityFlags |= FlagStepByStep;
}

double EnvelopeFollower::coefficientOf(int id)
{
    double ms = 0.0;
    getParameter(id)->getValue(ms);
    return ModuleMath::decayCoefficient(ms * dspInfo->samplesPerMs);
}

void EnvelopeFollower::dspInfoChanged()
{
    envelope_ = 0.0;
    attack_ = coefficientOf(0);
    release_ = coefficientOf(1);
}

void EnvelopeFollower::nameConnectors()
{
    outputPins[0].name = "Envelope Output";
    outputPins[1].name = "Activity gate";
}

inline double EnvelopeFollower::follow(Sample x, double attack, double release)
{
    double r = std::fabs(double(x));
    if (!std::isfinite(r))
        r = 0.0;
    const double c = envelope_ < r ? attack : release;
    envelope_ = r + c * (envelope_ - r);
    return envelope_;
}

void EnvelopeFollower::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const double attack = attack_;
    const double release = release_;
    const Sample* x = sampleInPtr[0];
    for (uint32_t k = 0; k < n; ++k) {
        const double y = follow(x[k], attack, release);
        sampleOut[0][k] = static_cast<Sample>(y);
        sampleOut[1][k] = y > ModuleMath::kActivityThreshold ? Sample(1) : Sample(0);
    }
    envelope_ = ModuleMath::flushState(envelope_);
}

void EnvelopeFollower::stop()
{
    Nodlet::stop();
    envelope_ = 0.0;
}

void EnvelopeFollower::processSample()
{
    const double y = follow(sampleInStep[0], attack_, release_);
    sampleOutStep[0] = static_cast<Sample>(y);
    sampleOutStep[1] = y > ModuleMath::kActivityThreshold ? Sample(1) : Sample(0);
    envelope_ = ModuleMath::flushState(envelope_);
}

void EnvelopeFollower::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (!dspInfo)
        return;
    if (id == 0 || id == AllParameters)
        attack_ = coefficientOf(0);
    if (id == 1 || id == AllParameters)
        release_ = coefficientOf(1);
}

} // namespace tarvik
