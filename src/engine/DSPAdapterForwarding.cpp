// The adapter stands for its group: WrapperNodlet forwards parameters,
// presets, properties, geometry and the window; what is the group's own
// business is here.
#include "engine/DSPAdapter.h"

#include "model/groups/NodletGroup.h"

namespace tarvik {

Nodlet* DSPAdapter::wrapped() const
{
    return group_;
}

bool DSPAdapter::executeCommand(const std::string& command, const std::string& argument)
{
    if (group_ && command.rfind("QXN_preset", 0) == 0)
        return group_->executeCommand(command, argument);
    return Nodlet::executeCommand(command, argument);
}

void DSPAdapter::setUID(const std::string& uid)
{
    Nodlet::setUID(uid);
    if (group_)
        group_->wrapperOwnerUID = uidRef();
}

void DSPAdapter::setParentGroup(NodletGroup* parent)
{
    Nodlet::setParentGroup(parent);
    if (group_)
        group_->setParentGroup(parent);
}

} // namespace tarvik
