#include "modules/param/MIDICCToParams.h"

namespace tarvik {

MIDICCToParams::MIDICCToParams(bool passthrough) : driver_(*this, *this, passthrough, 0)
{
    declare(typeIdFor(kTypeIds, passthrough), "CC To Params")
        .removeFlags(FlagDefault4 | FlagRandomize | FlagPresets);
    setChannels(SignalMIDI, 1, passthrough ? 1 : 0);
    createCCParameters(0);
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
    driver_.processBlock([this](const std::vector<MIDIEvent>& events) { handleCCEvents(events); });
}

void MIDICCToParams::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    runFromClock(stamp);
}

void MIDICCToParams::runFromClock(uint64_t stamp)
{
    driver_.tick(stamp, [this](const std::vector<MIDIEvent>& events) { handleCCEvents(events); });
}

} // namespace tarvik
