#pragma once
#include <vector>

namespace tarvik {

class DSPInfo;
class Nodlet;
class NodletGroupListener;

// What the engine needs of a group (a sub-patch module): its members, its
// "Read Only" switch, passing new DSP settings down and its listeners. The
// group module implements it next to its Nodlet base, so the engine finds a
// group with dynamic_cast<GroupAccess*>(module).
//
// Threads: GUI thread.
class GroupAccess {
public:
    virtual ~GroupAccess() = default;

    virtual Nodlet* asGroupNodlet() = 0;
    // The direct children, in child order.
    virtual void getChildren(std::vector<Nodlet*>& out) = 0;
    // The pin modules; null while the group has no pins of that direction.
    virtual Nodlet* getInputPinModule() = 0;
    virtual Nodlet* getOutputPinModule() = 0;
    // The built-in "Read Only" parameter (-11).
    virtual bool isReadOnly() = 0;
    // Applies new settings to the group, its pin modules and every child,
    // nested groups included.
    virtual void resetGroupDSPInfo(DSPInfo* dsp) = 0;
    // Adds the listener once.
    virtual void addGroupListener(NodletGroupListener* listener) = 0;

    // The group a module sits in, or null. The group module installs the
    // lookup (Nodlet only knows its parent as an incomplete type); without
    // it every module counts as having no group.
    using ParentLookup = GroupAccess* (*)(Nodlet* module);
    static void setParentLookup(ParentLookup lookup);
    static ParentLookup parentLookupInstalled();
    static GroupAccess* parentOf(Nodlet* module);
};

} // namespace tarvik
