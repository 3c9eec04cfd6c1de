/*
 * Wraps a CrossoverSplit as a module: setting the sample rate clears it, then blocks or single
 * steps hand over type, signal and frequency and get both bands back.
 */
#include "modules/audio/filters/CrossoverFilter.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

CrossoverFilter::CrossoverFilter()
{
    declare(kTypeId, "Crossover Filter").addFlags(FlagStepByStep);
    pins(SignalSample, {"Sample Input", ""}, {"LP Output", "HP Output"});
    param(CrossoverType, "Crossover Type").choices({"1-Pole, 1-Zero", "5th Order"});
}

void CrossoverFilter::initialize()
{
    split_.setSampleRate(dsp().sampleRate);
}

void CrossoverFilter::dspInfoChanged()
{
    split_.setSampleRate(dsp().sampleRate);
}

void CrossoverFilter::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Crossover Frequency Input (Hz)", dsp().nyquist);
}

void CrossoverFilter::stop()
{
    DeclaredNodlet::stop();
    split_.reset();
}

void CrossoverFilter::process()
{
    // setType only stores the number, so a switch clears nothing by itself: the other type goes on
    // from the states it last held, unless a new fifth-order frequency clears them.
    split_.setType(param(CrossoverType).choice());
    split_.process(in(Signal), in(Frequency), out(Low), out(High), blockSize());
}

void CrossoverFilter::processSample()
{
    split_.setType(param(CrossoverType).choice());
    split_.step(stepIn(Signal), stepIn(Frequency), stepOut(Low), stepOut(High));
}

} // namespace tarvik
