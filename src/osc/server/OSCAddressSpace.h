#pragma once
#include "osc/server/OSCCallbackPool.h"
#include "osc/server/OSCContainer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// The operations on the OSC address space: a tree of OSCContainer whose
// leaves are methods. Names never contain "/". Every operation does nothing
// (false, null) for a null container.
//
// No operation locks: the OSC server holds "OSCO" around every change of the
// tree and around dispatching (receive thread). Lookups on the GUI thread,
// the only thread that changes the tree, need no lock.
class OSCAddressSpace {
public:
    // A new empty child appended to the parent; null for a name with "/".
    static OSCContainer* newContainer(const std::string& name, OSCContainer* parent);
    // Frees every child and method of the container (not the container).
    static void deleteContainer(OSCContainer* container);
    // Removes and frees the child with its name; nothing when not a child.
    static void removeChildContainer(OSCContainer* parent, OSCContainer* child);
    // Gives the child another name in its place; false for "/" in name or
    // when it is not a child.
    static bool renameChildContainer(OSCContainer* parent, OSCContainer* child, const std::string& name);
    static bool hasChildContainer(const OSCContainer* container, const std::string& name);
    static OSCContainer* findChildContainer(const OSCContainer* container, const std::string& name);

    // A method with one callback stored under the name (replacing a method
    // of that name, whose name is then listed twice); false for "/" in name.
    static bool newMethod(const std::string& name, OSCContainer* container, OSCMethodCallback callback,
                          void* userData);
    // Frees the method and removes the first listing of its name.
    static void removeMethod(OSCContainer* container, const std::string& name);
    // Appends a callback to an existing method; false when there is none.
    static bool addMethodCallback(OSCContainer* container, const std::string& name,
                                  OSCMethodCallback callback, void* userData);
    // Removes the first entry with the datum; a method left without entries
    // is removed. An unknown datum with entries left changes nothing.
    static void removeMethodCallback(OSCContainer* container, const std::string& name, void* userData);

    // The name when no child but self has it, else the first of name + "_1",
    // name + "_2" ... that no child but self has.
    static std::string uniqueChildName(OSCContainer* parent, const std::string& name, const OSCContainer* self);

    // "/" for the root, else the parent's path, the name and "/".
    static std::string getContainerPath(const OSCContainer* container);

    // The callbacks of every method below the container whose address
    // matches the pattern (the received address after its first "/"), taken
    // from the pool; the last found comes first. Allocates nothing.
    static OSCCallbackNode* dispatch(std::string_view pattern, const OSCContainer* container,
                                     OSCCallbackPool& pool);

    // Whether the whole name matches the pattern segment ('*', '?', '[...]'
    // with ranges and '!', '{a,b}' and backslash escapes). Time is linear in
    // the pattern's length for a given name (names up to 1024 bytes; longer
    // ones match only themselves); nothing is allocated.
    static bool patternMatch(std::string_view pattern, std::string_view name);

    // Test hook: how many containers, names and registry entries the edits
    // of address spaces have looked at since the process began.
    static uint64_t visits();
    static void countVisits(uint64_t count);
};

} // namespace tarvik
