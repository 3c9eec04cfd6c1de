/*
 * Maps modules to the worker numbers their patch asked for, and listens to each module's group so
 * that an entry goes when its module leaves.
 */
#include "engine/workers/SavedWorkerNumbers.h"

#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"

namespace tarvik {

void SavedWorkerNumbers::keep(Nodlet* module, int32_t n)
{
    GroupAccess* group = module ? GroupAccess::parentOf(module) : nullptr;
    // A negative n erases any earlier entry, so -1 from numberOf can only mean that nothing is
    // kept.
    if (!group || n < 0) {
        forget(module);
        return;
    }
    group->addGroupListener(this);
    numbers_[module] = n;
}

void SavedWorkerNumbers::forget(Nodlet* module)
{
    numbers_.erase(module);
}

int32_t SavedWorkerNumbers::numberOf(const Nodlet* module) const
{
    auto it = numbers_.find(module);
    return it == numbers_.end() ? -1 : it->second;
}

void SavedWorkerNumbers::addTo(std::map<std::string, int32_t>& out) const
{
    // Reads the UID through the stored pointer, so every key must still be a live module.
    for (const auto& [module, n] : numbers_)
        out.emplace(module->uidRef(), n);
}

void SavedWorkerNumbers::groupChanged(const NodletGroupEvent& event)
{
    if (event.kind == NodletGroupEvent::ChildRemoved)
        forget(event.module);
}

} // namespace tarvik
