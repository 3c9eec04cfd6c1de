#include "modules/discrete/DiscreteDummy.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

DiscreteDummy::DiscreteDummy(bool terminal) : terminal_(terminal), sink_(*this, *this)
{
    typeId = terminal ? "com.tarvik.DiscreteDummyTerminal" : "com.tarvik.DiscreteDummy";
    displayName = "Discrete Dummy";
    setChannels(SignalDiscrete, 1, terminal ? 0 : 1);
    guiType = GUINone;
    capabilityFlags &= ~(FlagRandomize | FlagPresets);
}

DiscreteDummy::~DiscreteDummy()
{
    if (terminal_)
        sink_.detach();
}

void DiscreteDummy::initialize()
{
    if (terminal_)
        sink_.attach();
}

void DiscreteDummy::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

void DiscreteDummy::dspInfoChanged()
{
    if (terminal_)
        sink_.afterSettingsChange();
}

void DiscreteDummy::process()
{
    if (terminal_)
        return;
    const auto& in = discreteIn[0];
    discreteOut[0].insert(discreteOut[0].end(), in.begin(), in.end());
}

void DiscreteDummy::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    sink_.tick(stamp);
}

} // namespace tarvik

#endif
