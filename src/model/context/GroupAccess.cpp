/*
 * Keeps one process-wide function pointer that finds a module's group; parentOf answers null while
 * none is installed.
 */
#include "model/context/GroupAccess.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<GroupAccess::ParentLookup> parentLookup{nullptr};
}

void GroupAccess::setParentLookup(ParentLookup lookup)
{
    parentLookup.store(lookup, std::memory_order_release);
}

GroupAccess::ParentLookup GroupAccess::parentLookupInstalled()
{
    return parentLookup.load(std::memory_order_acquire);
}

GroupAccess* GroupAccess::parentOf(Nodlet* module)
{
    // Loaded once, so the pointer tested is also the one called.
    ParentLookup lookup = parentLookup.load(std::memory_order_acquire);
    return lookup && module ? lookup(module) : nullptr;
}

} // namespace tarvik
