// The steps of an edit that change a group of the patch's top level itself,
// fenced as a whole (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"

namespace tarvik {

bool NodletInstance::cableOfTopLevel(std::initializer_list<Nodlet*> changed, Nodlet* root)
{
    // A cable between modules of the patch's top level changes no group's
    // walk, even into or out of a group's pins: the group reads its inputs
    // and hands on its outputs through its pin modules, whose own cables
    // stay. The step compiles the patch's walk alone, so a group at either
    // end is fenced as a whole, as the module at the other end is. A member
    // leaving a group, or a module of the top level removed, names a module
    // of another level beside it.
    for (Nodlet* m : changed) {
        GroupAccess* parent = m ? GroupAccess::parentOf(m) : nullptr;
        if (!parent || parent->asGroupNodlet() != root)
            return false;
    }
    return changed.size() > 0;
}

} // namespace tarvik
