#include "modules/midi/core/MIDIDiscreteTwin.h"

namespace tarvik {

MIDIDiscreteTwin::MIDIDiscreteTwin(int discrete)
#ifdef NODLET_DISCRETE
    : discrete_(discrete != 0 ? 1 : 0)
#else
    : discrete_((void)discrete, 0)
#endif
{
}

SignalType MIDIDiscreteTwin::valueSignal() const
{
#ifdef NODLET_DISCRETE
    if (discrete_)
        return SignalDiscrete;
#endif
    return SignalSample;
}

void MIDIDiscreteTwin::declareTwin(const TypeIdFor<int> (&ids)[2], const char* name, int valueIns, int valueOuts)
{
    declare(typeIdFor(ids, discrete_), name);
    pins(valueSignal(), uint32_t(valueIns), uint32_t(valueOuts));
}

} // namespace tarvik
