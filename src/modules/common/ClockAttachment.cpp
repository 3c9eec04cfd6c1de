/*
 * Keeps one listener registered with either the settings clock or the module's context, the
 * settings clock taking precedence. The chosen target is never stored: attach(),
 * afterSettingsChange() and detach() each look it up again from the module's present state. A
 * settings swap therefore has to be bracketed by beforeSettingsChange() and afterSettingsChange(),
 * or a later detach() would search the wrong list.
 */
#include "modules/common/ClockAttachment.h"

#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"

namespace tarvik {

namespace {
Clock* attachmentSettingsClock(const Nodlet& module)
{
    DSPInfo* dsp = module.getDSPInfo();
    return dsp ? dsp->clock : nullptr;
}
} // namespace

// Clock and NodletContext offer the same pair of lists.
template <typename Clocks>
void ClockAttachment::join(Clocks& clocks)
{
    if (side_ == Side::Pre)
        clocks.addPreClockListener(&listener_);
    else
        clocks.addPostClockListener(&listener_);
}

template <typename Clocks>
void ClockAttachment::leave(Clocks& clocks)
{
    if (side_ == Side::Pre)
        clocks.removePreClockListener(&listener_);
    else
        clocks.removePostClockListener(&listener_);
}

void ClockAttachment::attach()
{
    // A second attach() would register the listener twice; with neither clock nor context the flag
    // stays false, so a later call can still succeed.
    if (attached_)
        return;
    if (Clock* clock = attachmentSettingsClock(module_)) {
        join(*clock);
        attached_ = true;
    } else if (NodletContext* context = module_.getContext()) {
        join(*context);
        attached_ = true;
    }
}

void ClockAttachment::beforeSettingsChange()
{
    oldHadClock_ = attachmentSettingsClock(module_) != nullptr;
}

void ClockAttachment::afterSettingsChange()
{
    if (!attached_)
        return;
    NodletContext* context = module_.getContext();
    // Context to clock leaves the context and joins the clock, clock to clock joins the new one,
    // clock to context joins the context, and context to context changes nothing.
    if (Clock* clock = attachmentSettingsClock(module_)) {
        // An old settings clock went away with its settings.
        if (!oldHadClock_ && context)
            leave(*context);
        join(*clock);
    } else if (oldHadClock_ && context) {
        join(*context);
    }
}

void ClockAttachment::detach()
{
    if (!attached_)
        return;
    if (Clock* clock = attachmentSettingsClock(module_))
        leave(*clock);
    else if (NodletContext* context = module_.getContext())
        leave(*context);
    attached_ = false;
}

} // namespace tarvik
