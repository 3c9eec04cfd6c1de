/*
 * Counts the uses a device module holds of its manager record, so that each one taken by acquire
 * is given back at most once, by release or at destruction, and starts or stops the device along
 * with them.
 */
#include "devices/manager/DeviceUse.h"

#include "devices/manager/DeviceManager.h"
#include "devices/manager/DrivingDevice.h"
#include "util/Log.h"

namespace tarvik {

void DeviceUse::acquire(NodletInstance* instance, int32_t index, const std::string& label, bool mayStart)
{
    DeviceManager* devices = DeviceManager::instance();
    (devices->*take_)(instance, index);
    ++count_;
    Log::info("%s is acquired", label.c_str());
    if (instance && mayStart && devices->isPlaying(instance, false))
        device_.onPlay();
    else
        playing_.store(false, std::memory_order_release);
}

void DeviceUse::release(NodletInstance* instance, int32_t index, const std::string& label)
{
    if (count_ > 0) {
        (DeviceManager::instance()->*giveBack_)(instance, index);
        --count_;
    }
    Log::info("%s is released", label.c_str());
    // The count is not asked here: a playing device stops even while other uses remain.
    if (playing_.load(std::memory_order_acquire))
        device_.onStop();
}

void DeviceUse::giveBackLeft(DeviceManager* devices, NodletInstance* instance, int32_t index)
{
    if (!devices || count_ == 0)
        return;
    (devices->*giveBack_)(instance, index);
    --count_;
}

} // namespace tarvik
