#include "modules/discrete/DiscreteDummy.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

DiscreteDummy::DiscreteDummy(bool terminal) : terminal_(terminal), sink_(*this, *this)
{
    declare(typeIdFor(kTypeIds, terminal), "Discrete Dummy").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalDiscrete, 1, terminal ? 0 : 1);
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
    const auto& events = discreteInput(Events);
    discreteOutput(Events).insert(discreteOutput(Events).end(), events.begin(), events.end());
}

void DiscreteDummy::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    sink_.tick(stamp);
}

} // namespace tarvik

#endif
