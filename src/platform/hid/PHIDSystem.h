#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The kinds of input a HID device reports. Only axes (and general inputs)
// and buttons are used; the numbers appear in log lines.
enum class PHIDElementType : int32_t {
    Misc = 1,        // a general input value, used as an axis
    Button = 2,
    Axis = 3,
    ScanCodes = 4,
    Output = 5,      // LEDs, sounds, force feedback
    Feature = 6,
    Collection = 7,
};

// One element of a device as the system lists it.
struct PHIDElementInfo {
    uint32_t cookie = 0;  // unique within the device while it is plugged in
    PHIDElementType type = PHIDElementType::Misc;
    std::string name;     // the usage name; empty when the system has none
    bool relative = false;
    int64_t minimum = 0;
    int64_t maximum = 0;
};

// One device as the system lists it.
struct PHIDDeviceInfo {
    std::string key;       // the system's id of the device while it is plugged in
    std::string identity;  // what names the same device after it is plugged in again
    std::string product;   // may be empty
    uint32_t primaryUsagePage = 0;
    uint32_t primaryUsage = 0;
    std::vector<PHIDElementInfo> elements;  // in the device's own order
};

// What a system hands out from dispatch, on the thread that calls it.
class PHIDSystemClient {
public:
    virtual ~PHIDSystemClient() = default;
    // An element of an open device reported a value.
    virtual void hidValue(const std::string& key, uint32_t cookie, int64_t value) = 0;
    // Devices were plugged in or removed since the last dispatch.
    virtual void hidDevicesChanged() = 0;
};

// The computer's HID devices: listing, opening and the delivery of their
// values. The Linux system reads evdev devices found through udev
// (PEvdevSystem); PHIDMemorySystem is the in-process one tests drive.
//
// Threads: every operation on the GUI thread; values and hot-plug notices
// arrive only from dispatch, on the calling thread.
class PHIDSystem {
public:
    // Primary usages (page 1) of the device kinds the HID manager tells apart.
    static constexpr uint32_t kGenericDesktop = 1;
    static constexpr uint32_t kMouse = 2;
    static constexpr uint32_t kJoystick = 4;
    static constexpr uint32_t kGamePad = 5;
    static constexpr uint32_t kKeyboard = 6;

    virtual ~PHIDSystem() = default;

    // The devices present now, in a stable order for one listing; false
    // when no list can be made.
    virtual bool listDevices(std::vector<PHIDDeviceInfo>& out) = 0;
    // The name of a primary usage: page name, one space, usage name; empty
    // when unknown.
    virtual std::string usageName(uint32_t page, uint32_t usage) const;
    // Values of an open device are delivered by dispatch. Opening a device
    // already open or gone answers false.
    virtual bool open(const std::string& key) = 0;
    virtual void close(const std::string& key) = 0;
    // Delivers pending values of open devices, then one hot-plug notice when
    // devices came or went.
    virtual void dispatch(PHIDSystemClient& client) = 0;

    // The process-wide system: the evdev one unless another was installed.
    static PHIDSystem& current();
    // The installed system only; null when none is (current() then makes
    // an evdev one of its own).
    static PHIDSystem* installed();
    // Installs a system (tests: a PHIDMemorySystem); null goes back to the
    // evdev one. Not while the HID manager has devices open.
    static void install(std::unique_ptr<PHIDSystem> system);
};

} // namespace tarvik
