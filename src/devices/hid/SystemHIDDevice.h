#pragma once
#include "devices/hid/PHIDDevice.h"

#include <string>

namespace tarvik {

class PHIDSystem;
struct PHIDDeviceInfo;

// A HID device of the computer, read through the HID system layer
// (platform/hid). Built from the system's listing: name, type, and the
// axes and buttons numbered in listing order; other elements are logged and
// left out.
//
// Threads: GUI thread only.
class SystemHIDDevice : public PHIDDevice {
public:
    SystemHIDDevice(PHIDSystem& system, const PHIDDeviceInfo& info);
    // Closes the device if it is still open.
    ~SystemHIDDevice() override;

    // Opens the device for delivery (values come from the manager's dispatch).
    bool start() override;
    bool close() override;

    const std::string& key() const { return key_; }
    const std::string& identity() const { return identity_; }

private:
    PHIDSystem& system_;
    std::string key_;
    std::string identity_;
    bool open_ = false;
};

} // namespace tarvik
