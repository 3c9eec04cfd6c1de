// The modules whose own passes stand aside from a step of an edit
// (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "model/context/Clock.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"

namespace tarvik {

bool NodletInstance::passesStandAside(Nodlet& module)
{
    // A clock listener or sync source (a plug-in host) whose tick leaves it
    // while it is fenced and whose block-start pass reads nothing a step
    // changes: blocks run nothing of it but its walk's entry, which a
    // fenced walk leaves as it stands.
    auto* source = dynamic_cast<SyncSource*>(&module);
    if (!source && !dynamic_cast<ClockListener*>(&module))
        return false;
    return (!source || source->passesBesideEdits()) && ticksStandAside(module) &&
           !dynamic_cast<GroupAccess*>(&module) && !dynamic_cast<WrapperNodlet*>(&module);
}

} // namespace tarvik
