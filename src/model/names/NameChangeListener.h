#pragma once
#include <string>

namespace tarvik {

class NamedObject;

// Told by NameChangeBroadcaster when a named object really changes its name.
// Called on the GUI thread, where renames run.
class NameChangeListener {
public:
    virtual ~NameChangeListener() = default;
    virtual void nameChanged(NamedObject* object, const std::string& formerName,
                             const std::string& newName) = 0;
};

} // namespace tarvik
