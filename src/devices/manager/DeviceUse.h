#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

class DeviceManager;
class DrivingDevice;
class NodletInstance;

// The uses a driving device module makes of its record in the device
// manager, and what its acquire and release do with them: acquire takes the
// record once more and starts the device when its instance plays; release
// gives one use back and stops a device that plays. Both log under the
// device's label ("<label> is acquired", "<label> is released"). Each kind
// of device names the manager calls that take and give back its record.
//
// Threads: GUI thread (the device's acquire, release and destructor).
class DeviceUse {
public:
    using RecordCall = void (DeviceManager::*)(NodletInstance*, int32_t);

    // playing is the device's flag that says it drives its instance.
    DeviceUse(DrivingDevice& device, std::atomic<bool>& playing, RecordCall take, RecordCall giveBack)
        : device_(device), playing_(playing), take_(take), giveBack_(giveBack)
    {
    }

    // mayStart false keeps the device stopped even when the instance plays
    // (an audio device while the instance renders offline); a device that
    // does not start counts as stopped.
    void acquire(NodletInstance* instance, int32_t index, const std::string& label, bool mayStart);
    void release(NodletInstance* instance, int32_t index, const std::string& label);
    // For the device's destructor: a use still held goes back to the
    // manager, which may already be gone (devices then is null).
    void giveBackLeft(DeviceManager* devices, NodletInstance* instance, int32_t index);

    int32_t count() const { return count_; }

private:
    DrivingDevice& device_;
    std::atomic<bool>& playing_;
    const RecordCall take_;
    const RecordCall giveBack_;
    int32_t count_ = 0;
};

} // namespace tarvik
