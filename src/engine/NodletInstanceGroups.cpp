// The steps of an edit that change a group of the patch's top level itself,
// fenced as a whole (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/PinInfo.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"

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

bool NodletInstance::groupLeftWithItsFrames(Nodlet& group)
{
    // A group hands its spectral frames on in buffers of its own, as its
    // samples: its input pin copies the frames the group's cables bring into
    // its own outputs, and the group copies what its output pin reads into
    // its outputs' frames. Fenced, it keeps the frames of its block before,
    // which its readers, left too, do not read meanwhile; the frames it reads
    // come through the cables, which a step outside a hold keeps until no
    // block begun before it runs (keepFencedCable).
    for (int32_t direction : {Nodlet::Inputs, Nodlet::Outputs})
        for (const PinInfo& pin : group.getConnectors(direction))
            if (pin.type != SignalMagnitude && pin.type != SignalFrequency && pin.type != SignalSample &&
                pin.type != SignalMIDI && pin.type != SignalDiscrete)
                return false;
    return dynamic_cast<GroupAccess*>(&group) != nullptr;
}

bool NodletInstance::nestedGroupPassesAside(Nodlet& module)
{
    // A group holding a syncable member joins the sources' pass, whose work
    // for it (NodletGroup::connectListeners) hands its members the record
    // it follows, or none, under the source's own lock: it reads no cable,
    // pin or buffer a step changes, as a syncable group of the top level's
    // pass does not. Its members are asked on their own.
    return dynamic_cast<GroupAccess*>(&module) != nullptr && dynamic_cast<SyncSource*>(&module) != nullptr &&
           !dynamic_cast<WrapperNodlet*>(&module);
}

} // namespace tarvik
