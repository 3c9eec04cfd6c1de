#include "modules/audio/routing/TerminalSink.h"

#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"

namespace tarvik {

namespace {
Clock* settingsClock(const Nodlet& module)
{
    DSPInfo* dsp = module.getDSPInfo();
    return dsp ? dsp->clock : nullptr;
}
} // namespace

void TerminalSink::attach()
{
    if (attached_)
        return;
    if (Clock* clock = settingsClock(module_)) {
        clock->addPostClockListener(&listener_);
        attached_ = true;
    } else if (NodletContext* context = module_.getContext()) {
        context->addPostClockListener(&listener_);
        attached_ = true;
    }
}

void TerminalSink::beforeSettingsChange()
{
    oldHadClock_ = settingsClock(module_) != nullptr;
}

void TerminalSink::afterSettingsChange()
{
    if (!attached_)
        return;
    NodletContext* context = module_.getContext();
    if (Clock* clock = settingsClock(module_)) {
        // An old settings clock went away with its settings.
        if (!oldHadClock_ && context)
            context->removePostClockListener(&listener_);
        clock->addPostClockListener(&listener_);
    } else if (oldHadClock_ && context) {
        context->addPostClockListener(&listener_);
    }
}

void TerminalSink::detach()
{
    if (!attached_)
        return;
    if (Clock* clock = settingsClock(module_))
        clock->removePostClockListener(&listener_);
    else if (NodletContext* context = module_.getContext())
        context->removePostClockListener(&listener_);
    attached_ = false;
}

void TerminalSink::tick(uint64_t stamp)
{
    if (module_.getProcessingMode() == Nodlet::ModeProcess)
        module_.gatherInputs(stamp, true);
}

} // namespace tarvik
