/*
 * Registers a listener with one of two possible clocks and moves it when new DSP settings change
 * which one applies, using a flag saved before the change.
 */
#include "modules/transport/PostClockPlacement.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"

namespace tarvik {

void PostClockPlacement::join(Nodlet& module, ClockListener* listener)
{
    DSPInfo* dsp = module.getDSPInfo();
    if (dsp && dsp->clock)
        dsp->clock->addPostClockListener(listener);
    else if (NodletContext* context = module.getContext())
        context->addPostClockListener(listener);
}

// Has to run while the old settings are still in place, since afterChange can no longer see them.
void PostClockPlacement::beforeChange(const Nodlet& module)
{
    const DSPInfo* dsp = module.getDSPInfo();
    hadOwnClock_ = dsp && dsp->clock;
}

// Going from the instance's clock to an own clock, the listener is removed first, or it would tick
// on both. With no own clock before or after, it stays registered as it is.
void PostClockPlacement::afterChange(Nodlet& module, ClockListener* listener)
{
    DSPInfo* dsp = module.getDSPInfo();
    NodletContext* context = module.getContext();
    if (dsp && dsp->clock) {
        if (!hadOwnClock_ && context)
            context->removePostClockListener(listener);
        dsp->clock->addPostClockListener(listener);
    } else if (hadOwnClock_ && context) {
        // The old settings' clock went away with them.
        context->addPostClockListener(listener);
    }
}

void PostClockPlacement::leave(Nodlet& module, ClockListener* listener)
{
    DSPInfo* dsp = module.getDSPInfo();
    if (dsp && dsp->clock)
        dsp->clock->removePostClockListener(listener);
    else if (NodletContext* context = module.getContext())
        context->removePostClockListener(listener);
}

} // namespace tarvik
