/*
 * Keeps the one process-wide group access in an atomic pointer: install stores it with release
 * order and installed loads it with acquire, so a reader also sees what was written before it was
 * installed.
 */
#include "model/groups/NodletGroupAccess.h"

#include "model/module/Nodlet.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<NodletGroupAccess*> installedAccess{nullptr};
}

void NodletGroupAccess::install(NodletGroupAccess* access)
{
    installedAccess.store(access, std::memory_order_release);
}

NodletGroupAccess* NodletGroupAccess::installed()
{
    return installedAccess.load(std::memory_order_acquire);
}

Nodlet* NodletGroupAccess::parentOf(const Nodlet* module)
{
    if (!module)
        return nullptr;
    NodletGroup* group = module->getParentGroup();
    NodletGroupAccess* access = installed();
    return group && access ? access->asNodlet(group) : nullptr;
}

} // namespace tarvik
