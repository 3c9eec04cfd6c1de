/*
 * Settles at construction whether a module takes its ordinary or its discrete form, then derives
 * both the type id and the value pins from that one flag, which stays 0 without NODLET_DISCRETE.
 */
#include "modules/midi/core/MIDIDiscreteTwin.h"

namespace tarvik {

#ifdef NODLET_DISCRETE
MIDIDiscreteTwin::MIDIDiscreteTwin(int discrete) : discrete_(discrete != 0 ? 1 : 0) {}
#else
MIDIDiscreteTwin::MIDIDiscreteTwin(int) : discrete_(0) {}
#endif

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
