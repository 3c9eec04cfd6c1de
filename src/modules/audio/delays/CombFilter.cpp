/*
 * Runs a DampedComb as a module. A changed parameter only marks changed_; the next block or step
 * moves both values into the comb before computing, so a block never sees them change midway. A
 * rate change rebuilds the comb's ring, which also silences it.
 */
#include "modules/audio/delays/CombFilter.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

CombFilter::CombFilter()
{
    declare(kTypeId, "Comb Filter").addFlags(FlagStepByStep);
    pins(SignalSample, {"", "delay time (ms) [0, 1000]"}, {""});
    param(Feedback, "Feedback").range(0, 1).value(0.5).step(0.01).unit("%").decimals(3);
    param(Dampening, "Dampening").range(0, 1).value(0.5).step(0.01).unit("%").decimals(3);
    onChange({Feedback, Dampening}, [this] { changed_.mark(); });
}

void CombFilter::initialize()
{
    comb_.setSampleRate(dsp().intSampleRate, dsp().sampleRate);
}

void CombFilter::dspInfoChanged()
{
    comb_.setSampleRate(dsp().intSampleRate, dsp().sampleRate);
}

void CombFilter::takeParameters()
{
    if (!changed_.take())
        return;
    comb_.setFeedback(param(Feedback).value());
    comb_.setDamping(param(Dampening).value());
}

void CombFilter::start()
{
    // Empties the ring only: the damping state and the ring index carry over from the last run.
    comb_.clear();
}

void CombFilter::process()
{
    takeParameters();
    comb_.process(in(Signal), in(DelayTime), out(Output), blockSize());
}

void CombFilter::processSample()
{
    takeParameters();
    stepOut(Output) = comb_.step(stepIn(Signal), stepIn(DelayTime));
}

} // namespace tarvik
