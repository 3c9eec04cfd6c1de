#pragma once
#include "platform/hid/PHIDSystem.h"

#include <map>
#include <string>
#include <vector>

struct libevdev;
struct udev;
struct udev_monitor;

namespace tarvik {

// The computer's HID devices on Linux: the event devices of the input
// subsystem (/dev/input/event*), listed through udev in node-number order
// and read through libevdev. Devices this user may not read are left out of
// the list. Absolute axes, relative axes and keys/buttons are elements
// (keys repeating on their own are not values); LEDs, sounds and scan codes
// are listed as elements of other types. An element's cookie is its event
// type and code, its name the code's name ("ABS_X", "BTN_TRIGGER").
// Devices are read without being grabbed: the desktop keeps them. Hot-plug
// comes from a udev monitor; a device that vanishes while open counts as
// removed.
//
// Threads: the GUI thread (as PHIDSystem).
class PEvdevSystem : public PHIDSystem {
public:
    // Events taken from one device in one dispatch; the rest wait.
    static constexpr size_t kMaxEventsPerDevice = 4096;

    PEvdevSystem();
    ~PEvdevSystem() override;
    PEvdevSystem(const PEvdevSystem&) = delete;
    PEvdevSystem& operator=(const PEvdevSystem&) = delete;

    bool listDevices(std::vector<PHIDDeviceInfo>& out) override;
    bool open(const std::string& key) override;
    void close(const std::string& key) override;
    void dispatch(PHIDSystemClient& client) override;

    // What the list reads from one opened device (also used by tests on
    // devices they make).
    static PHIDDeviceInfo describe(const std::string& node, libevdev* device);

private:
    struct Open {
        int fd = -1;
        libevdev* device = nullptr;
        bool syncing = false;
    };
    struct Value {
        size_t device;
        uint32_t cookie;
        int64_t value;
    };

    void readDevice(const std::string& key, Open& open, size_t index, std::vector<Value>& out, bool& gone);
    bool takeHotPlug();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::map<std::string, Open> open_;
    std::vector<Value> values_;
    std::vector<std::string> keys_;
};

} // namespace tarvik
