/*
 * Moves a held value towards each input sample by a share set by a coefficient, which is
 * recomputed when the time or the DSP settings change; block and step processing carry on from the
 * same state.
 */
#include "modules/audio/envelopes/Smoother.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

Smoother::Smoother()
{
    declare(kTypeId, "Smoother").addFlags(FlagStepByStep);
    pins(SignalSample, 1, 1);
    param(Time, "Time").range(1, 60000).value(10).step(0.01).unit("ms").decimals(3)
        .onChange([this] {
            // Without DSP info there is no sample rate to compute from; dspInfoChanged computes
            // the coefficient once it arrives.
            if (getDSPInfo())
                updateCoefficient();
        });
}

void Smoother::updateCoefficient()
{
    coefficient_.store(ModuleMath::decayCoefficient(dsp().samplesPerMs * param(Time).value()),
                       std::memory_order_relaxed);
}

void Smoother::dspInfoChanged()
{
    state_ = 0.0;
    updateCoefficient();
}

void Smoother::process()
{
    const uint32_t n = blockSize();
    const double c = coefficient();
    double y = state_;
    const Sample* x = in(Signal);
    Sample* output = out(Output);
    for (uint32_t k = 0; k < n; ++k) {
        const double v = std::isfinite(x[k]) ? double(x[k]) : 0.0;
        // With c = 0.5 and an input stepping from 0 to 1, y runs 0.5, 0.75, 0.875.
        y = (y - v) * c + v;
        output[k] = static_cast<Sample>(y);
    }
    state_ = ModuleMath::flushState(y);
}

void Smoother::stop()
{
    DeclaredNodlet::stop();
    state_ = 0.0;
}

void Smoother::processSample()
{
    const Sample x = stepIn(Signal);
    const double v = std::isfinite(x) ? double(x) : 0.0;
    const double y = (state_ - v) * coefficient() + v;
    stepOut(Output) = static_cast<Sample>(y);
    state_ = ModuleMath::flushState(y);
}

} // namespace tarvik
