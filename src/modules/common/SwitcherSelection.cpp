/*
 * Publishes a switcher's state through its parameters and queues text commands for the module
 * through its context.
 */
#include "modules/common/SwitcherSelection.h"

#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"

namespace tarvik {

void publishSwitcherSelection(Nodlet& module, int32_t outputs, int32_t active)
{
    auto set = [&module](int32_t id, int32_t value) {
        if (Parameter* p = module.getParameter(id)) {
            module.setParameterInt(p, value);
            module.fireParameterUpdate(p, false);
        }
    };
    set(0, active);
    // The active output is set last, after the others have gone to 1. With 3 outputs and active 1,
    // parameter 0 gets 1, ids 1 and 3 get 1, then id 2 gets 0.
    for (int32_t k = 1; k <= outputs; ++k)
        if (k != active + 1)
            set(k, 1);
    set(active + 1, 0);
}

void queueModuleCommand(Nodlet& module, const char* command)
{
    NodletContext* context = module.getContext();
    // Without a context the command is dropped.
    if (!context)
        return;
    InstanceEvent event(InstanceEvent::ModuleCommand, module.uidRef());
    event.setText(command);
    context->pushEvent(InstanceEvent::ModuleCommand, &event);
}

} // namespace tarvik
