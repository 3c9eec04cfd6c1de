#pragma once

namespace tarvik {

// Told by the HID manager when its device list was built anew (devices
// plugged in or removed, or the computer woke up): positions may have
// changed. GUI thread.
class PHIDManagerListener {
public:
    virtual ~PHIDManagerListener() = default;
    virtual void devicesChanged() = 0;
};

} // namespace tarvik
