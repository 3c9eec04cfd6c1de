/*
 * Do wraps the group, found by its stored UID, in a DSP adapter and Undo takes it out again; both
 * update the modified state first, even if the step then fails.
 */
#include "editor/commands/adapters/DSPAdaptCommand.h"

#include "model/module/Nodlet.h"

namespace tarvik {

DSPAdaptCommand::DSPAdaptCommand(NodletGroup* parent, Nodlet* group, NodletInstance* instance, bool resampling,
                                 double factor)
    : DSPAdaptCommandBase(_("DSP Adapt"), instance, parent, resampling, factor)
{
    groupUID_ = group ? group->uidRef() : std::string();
}

bool DSPAdaptCommand::Do()
{
    markModified();
    return wrap();
}

bool DSPAdaptCommand::Undo()
{
    restoreModified();
    return undone(unwrap());
}

} // namespace tarvik
