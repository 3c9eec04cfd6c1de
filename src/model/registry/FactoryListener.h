#pragma once
#include "model/registry/FactoryEntry.h"

#include <string>
#include <vector>

namespace tarvik {

// Told by the registry when module types are offered or withdrawn and when a
// module was made through it (the palette keeps its history from that). The
// palette, the canvas and the group catalogue window implement it. Called on
// the GUI thread.
class FactoryListener {
public:
    virtual ~FactoryListener() = default;
    virtual void entriesAdded(const std::vector<FactoryEntry>& entries) = 0;
    virtual void entriesRemoved(const std::vector<FactoryEntry>& entries) = 0;
    virtual void nodletCreated(const std::string& typeId) = 0;
};

} // namespace tarvik
