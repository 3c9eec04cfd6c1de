/*
 * Stores the new name before broadcasting it, so listeners that read the object meanwhile already
 * find the current name.
 */
#include "model/names/NamedObject.h"

#include "model/names/NameChangeBroadcaster.h"

namespace tarvik {

void NamedObject::setName(const std::string& name)
{
    if (name == name_)
        return;
    std::string former = name_;
    name_ = name;
    if (NameChangeBroadcaster* broadcaster = NameChangeBroadcaster::instance())
        broadcaster->broadcast(this, former, name_);
}

} // namespace tarvik
