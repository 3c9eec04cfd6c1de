/*
 * Shares one unowned pointer between threads through an atomic.
 */
#include "engine/services/DeviceControl.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<DeviceControl*> installedDevices{nullptr};
}

void DeviceControl::install(DeviceControl* devices)
{
    // Pairs with the acquire in installed, so readers see the object constructed.
    installedDevices.store(devices, std::memory_order_release);
}

DeviceControl* DeviceControl::installed()
{
    return installedDevices.load(std::memory_order_acquire);
}

} // namespace tarvik
