#pragma once
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"

namespace tarvik {

// Marks the patch that holds a module modified, for a change a save keeps
// that goes through no command and fires no saved parameter (a route, a
// link, a pairing, a bound set in a window). False, marking nothing, when
// the owner is no module or belongs to no patch. Any thread.
inline bool markPatchModified(const ParameterSource* owner)
{
    auto* module = dynamic_cast<const Nodlet*>(owner);
    NodletContext* context = module ? module->getContext() : nullptr;
    if (!context)
        return false;
    context->pushEvent(InstanceEvent::Modified, nullptr);
    return true;
}

} // namespace tarvik
