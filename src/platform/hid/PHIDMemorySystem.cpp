#include "platform/hid/PHIDMemorySystem.h"

#include <algorithm>

namespace tarvik {

void PHIDMemorySystem::addDevice(PHIDDeviceInfo device)
{
    devices_.push_back(std::move(device));
    changed_ = true;
}

bool PHIDMemorySystem::removeDevice(const std::string& key)
{
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const PHIDDeviceInfo& d) { return d.key == key; });
    if (it == devices_.end())
        return false;
    devices_.erase(it);
    open_.erase(key);
    changed_ = true;
    return true;
}

void PHIDMemorySystem::sendValue(const std::string& key, uint32_t cookie, int64_t value)
{
    pending_.push_back({key, cookie, value});
}

bool PHIDMemorySystem::listDevices(std::vector<PHIDDeviceInfo>& out)
{
    if (listingFails_)
        return false;
    out = devices_;
    return true;
}

bool PHIDMemorySystem::open(const std::string& key)
{
    const bool present = std::any_of(devices_.begin(), devices_.end(),
                                      [&](const PHIDDeviceInfo& d) { return d.key == key; });
    return present && open_.insert(key).second;
}

void PHIDMemorySystem::close(const std::string& key)
{
    open_.erase(key);
}

void PHIDMemorySystem::dispatch(PHIDSystemClient& client)
{
    // Values sent while dispatching wait for the next pass.
    std::deque<Value> values;
    values.swap(pending_);
    for (const Value& v : values)
        if (isOpen(v.key))
            client.hidValue(v.key, v.cookie, v.value);
    if (changed_) {
        changed_ = false;
        client.hidDevicesChanged();
    }
}

} // namespace tarvik
