#include "devices/hid/PHIDDevice.h"

#include "devices/hid/PHIDElementUpdateListener.h"

#include <algorithm>

namespace tarvik {

void PHIDDevice::addListener(PHIDElementUpdateListener* listener)
{
    if (listener && !hasListener(listener))
        listeners_.push_back(listener);
}

void PHIDDevice::removeListener(PHIDElementUpdateListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool PHIDDevice::hasListener(const PHIDElementUpdateListener* listener) const
{
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void PHIDDevice::deliver(uint32_t cookie, int64_t value)
{
    auto it = elements_.find(cookie);
    if (it == elements_.end())
        return;
    // A listener may leave (or others join) while it is told: walk a copy,
    // and skip those that left.
    const std::vector<PHIDElementUpdateListener*> listeners = listeners_;
    for (PHIDElementUpdateListener* l : listeners)
        if (hasListener(l))
            l->elementUpdated(it->second, 0, value);
}

} // namespace tarvik
