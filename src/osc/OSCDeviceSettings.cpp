/*
 * Shares one settings pointer between threads: release store and acquire load let readers see what
 * was written before install().
 */
#include "osc/OSCDeviceSettings.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<OSCDeviceSettings*> installedSettings{nullptr};
}

void OSCDeviceSettings::install(OSCDeviceSettings* settings)
{
    installedSettings.store(settings, std::memory_order_release);
}

OSCDeviceSettings* OSCDeviceSettings::installed()
{
    return installedSettings.load(std::memory_order_acquire);
}

} // namespace tarvik
