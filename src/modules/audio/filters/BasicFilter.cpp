#include "modules/audio/filters/BasicFilter.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"

#include <algorithm>

namespace tarvik {

BasicFilter::BasicFilter()
{
    declare(kTypeId, "Basic Filter").addFlags(FlagStepByStep).writesWholeBlocks();
    pins(SignalSample, {"Sample Input", ""}, {""});
    param(Type, "Type").choices({"One-Pole HP", "One-Pole LP", "One-Zero HP", "One-Zero LP", "One-Pole, One-Zero HP",
                                 "One-Pole, One-Zero LP"})
        .onChange([this] { typeChanged_.mark(); });
}

void BasicFilter::initialize()
{
    filter_.setSampleRate(dsp().sampleRate);
}

void BasicFilter::dspInfoChanged()
{
    filter_.setSampleRate(dsp().sampleRate);
}

void BasicFilter::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Frequency Input (Hz)", dsp().nyquist);
}

void BasicFilter::takeType()
{
    // A plain load first: most blocks see no change and skip the exchange.
    if (typeChanged_.pending() && typeChanged_.take())
        filter_.setKind(param(Type).choice());
}

void BasicFilter::start()
{
    filter_.reset();
}

void BasicFilter::process()
{
    takeType();
    // The output may be a block the schedule shares with other modules:
    // a kind the filter does not know (which the parameter's range rules
    // out) gives silence rather than leave their samples.
    const int32_t kind = filter_.getKind();
    if (kind < 0 || kind >= FirstOrderFilter::kKindCount) {
        std::fill(out(Output), out(Output) + blockSize(), Sample(0));
        return;
    }
    filter_.process(in(Signal), in(Frequency), out(Output), blockSize());
}

void BasicFilter::processSample()
{
    takeType();
    stepOut(Output) = filter_.step(stepIn(Signal), stepIn(Frequency));
}

} // namespace tarvik
