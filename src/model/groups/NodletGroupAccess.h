#pragma once
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;
class NodletGroup;

// What the parameter pool and qualified parameter names need of groups,
// answered by the group code, which installs one access at start-up. Without
// one, no module counts as a group and a module's parent group cannot be
// named: qualified names then hold the module's own name only.
//
// Install and uninstall at start-up and exit; the operations are called on
// the GUI thread.
class NodletGroupAccess {
public:
    virtual ~NodletGroupAccess() = default;
    // The group as a module; null for null.
    virtual Nodlet* asNodlet(NodletGroup* group) = 0;
    // The module as a group; null when it is not one.
    virtual NodletGroup* asGroup(Nodlet* module) = 0;
    // Appends the UIDs of the group's children in the group's order.
    virtual void getChildUIDs(NodletGroup* group, std::vector<std::string>& out) = 0;

    // The process-wide access, or null. Not owned.
    static void install(NodletGroupAccess* access);
    static NodletGroupAccess* installed();

    // The module's parent group as a module; null at the top or without access.
    static Nodlet* parentOf(const Nodlet* module);
};

} // namespace tarvik
