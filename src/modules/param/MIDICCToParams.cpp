#include "modules/param/MIDICCToParams.h"

namespace tarvik {

MIDICCToParams::MIDICCToParams(bool passthrough) : driver_(*this, *this, passthrough, 0)
{
    typeId = typeIdFor(kTypeIds, passthrough);
    displayName = "CC To Params";
    setChannels(SignalMIDI, 1, passthrough ? 1 : 0);
    createCCParameters(0);
    capabilityFlags &= ~(FlagDefault4 | FlagRandomize | FlagPresets);
}

MIDICCToParams::~MIDICCToParams()
{
    driver_.detach();
}

void MIDICCToParams::initialize()
{
    driver_.attach();
}

void MIDICCToParams::preDSPInfoChanged()
{
    driver_.beforeSettingsChange();
}

void MIDICCToParams::dspInfoChanged()
{
    driver_.afterSettingsChange();
}

void MIDICCToParams::process()
{
    if (!driver_.passthrough())
        return;
    const auto& in = midiPorts().in(0);
    handleCCEvents(in);
    auto& out = midiPorts().out(0);
    out.insert(out.end(), in.begin(), in.end());
}

void MIDICCToParams::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void MIDICCToParams::runFromClock(uint64_t stamp)
{
    if (driver_.gatherForTick(stamp))
        handleCCEvents(midiPorts().in(0));
}

} // namespace tarvik
