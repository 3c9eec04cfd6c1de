#include "support/FakeNodletContext.h"

#include "support/AllocationGuard.h"

#include <algorithm>

namespace tarvik::test {

bool FakeNodletContext::removeGuiIdleListener(GuiIdleListener* l)
{
    auto it = std::find(guiIdleListeners.begin(), guiIdleListeners.end(), l);
    if (!l || it == guiIdleListeners.end())
        return false;
    guiIdleListeners.erase(it);
    return true;
}

void FakeNodletContext::pushEvent(unsigned kind, const InstanceEvent* event)
{
    // The instance's own queue takes real-time posts without a lock or an
    // allocation; this list is only the test's record of them.
    AllocationGuard::Outside notProcessing;
    InstanceEvent copy = event ? *event : InstanceEvent{};
    copy.kind = kind;
    std::lock_guard<std::mutex> hold(eventsLock_);
    events.push_back(copy);
}

std::vector<unsigned> FakeNodletContext::kinds() const
{
    std::vector<unsigned> out;
    for (const InstanceEvent& e : events)
        out.push_back(e.kind);
    return out;
}

} // namespace tarvik::test
