/*
 * Declares a windowless event junction whose type id follows the terminal flag, then has its pins
 * made.
 */
#include "modules/discrete/DiscreteDummy.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

DiscreteDummy::DiscreteDummy(bool terminal) : EventDummy(SignalDiscrete, terminal)
{
    declare(typeIdFor(kTypeIds, terminal), "Discrete Dummy").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    dummyPins();
}

} // namespace tarvik

#endif
