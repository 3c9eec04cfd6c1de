#pragma once
#include "platform/hid/PHIDSystem.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

// An in-process HID system: devices and values are whatever its owner
// (a test) puts in. Values of a device that is not open are dropped, as a
// real device's would be; added and removed devices are announced at the
// next dispatch.
//
// Threads: the GUI thread (the test's).
class PHIDMemorySystem : public PHIDSystem {
public:
    // Appends a device to the list (hot-plug notice at the next dispatch).
    void addDevice(PHIDDeviceInfo device);
    // Removes it (closing it) with a hot-plug notice; false when absent.
    bool removeDevice(const std::string& key);
    // Queues a value for the next dispatch.
    void sendValue(const std::string& key, uint32_t cookie, int64_t value);
    // Listing fails while set.
    void setListingFails(bool fails) { listingFails_ = fails; }

    bool isOpen(const std::string& key) const { return open_.count(key) > 0; }
    size_t openCount() const { return open_.size(); }

    bool listDevices(std::vector<PHIDDeviceInfo>& out) override;
    bool open(const std::string& key) override;
    void close(const std::string& key) override;
    void dispatch(PHIDSystemClient& client) override;

private:
    struct Value {
        std::string key;
        uint32_t cookie;
        int64_t value;
    };

    std::vector<PHIDDeviceInfo> devices_;
    std::set<std::string> open_;
    std::deque<Value> pending_;
    bool changed_ = false;
    bool listingFails_ = false;
};

} // namespace tarvik
