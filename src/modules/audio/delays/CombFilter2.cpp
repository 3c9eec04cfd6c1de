/*
 * Runs an InterpolatingComb as a module, with delay and cutoff read from the inputs for each
 * sample. Feedback is the one parameter: a change marks changed_, and the next block or step hands
 * it to the comb before computing.
 */
#include "modules/audio/delays/CombFilter2.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

CombFilter2::CombFilter2()
{
    declare(kTypeId, "Comb Filter 2").addFlags(FlagStepByStep);
    pins(SignalSample, {"", "Delay Length (in samples) [0, 65535]", ""}, {""});
    param(Feedback, "Feedback").range(0, 1).value(0.5).step(0.01).unit("x").decimals(3)
        .onChange([this] { changed_.mark(); });
}

void CombFilter2::initialize()
{
    comb_.setSampleRate(dsp().sampleRate);
}

void CombFilter2::dspInfoChanged()
{
    comb_.setSampleRate(dsp().sampleRate);
}

void CombFilter2::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    // Fills in the name the constructor left empty, since the upper limit it shows follows the
    // current Nyquist frequency.
    inputPins()[Cutoff].name = AudioModuleText::withRange("Filter Frequency Input (Hz)", dsp().nyquist);
}

void CombFilter2::takeParameters()
{
    if (changed_.take())
        comb_.setFeedback(param(Feedback).value());
}

void CombFilter2::start()
{
    // Leaves the ring alone, so an old tail still sounds; only the low-pass state restarts.
    comb_.resetDamping();
}

void CombFilter2::stop()
{
    DeclaredNodlet::stop();
    comb_.clear();
}

void CombFilter2::process()
{
    takeParameters();
    comb_.process(in(Signal), in(DelayLength), in(Cutoff), out(Output), blockSize());
}

void CombFilter2::processSample()
{
    takeParameters();
    stepOut(Output) = comb_.step(stepIn(Signal), stepIn(DelayLength), stepIn(Cutoff));
}

} // namespace tarvik
