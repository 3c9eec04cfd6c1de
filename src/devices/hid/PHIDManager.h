#pragma once
#include "model/context/GuiIdleListener.h"
#include "platform/hid/PHIDSystem.h"
#include "util/Singleton.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class PHIDDevice;
class PHIDManagerListener;
class SystemHIDDevice;

// The process-wide list of the computer's HID devices. A module refers to a
// device by its 1-based position in the list; the list is built by init and
// built anew by restart (devices plugged in or removed, or after the
// computer woke up), after which every manager listener is told.
//
// Values of started devices are delivered on the GUI thread: dispatch reads
// the HID system and hands each value to the listeners of its device. The
// manager dispatches on each pass of the GUI timer's idle list; a headless
// run or a test calls dispatch itself.
//
// Threads: GUI thread only; no lock.
class PHIDManager : public Singleton<PHIDManager>, public PHIDSystemClient, public GuiIdleListener {
public:
    // Builds the device list from the HID system; true when it holds at
    // least one device.
    bool init();
    // Starts delivery from every device, in list order.
    void start();
    // Closes and deletes every device, empties both lists and clears the
    // devices-available flag.
    void close();
    // Closes the devices, builds the list anew, starts it and tells every
    // manager listener; the old devices are deleted only after that, so a
    // listener may still leave them. Nothing happens while no device was
    // ever found (the devices-available flag is clear) unless force is set.
    void restart(bool force = false);

    bool devicesAvailable() const { return devicesAvailable_; }
    size_t deviceCount() const { return devices_.size(); }
    // 1-based; null outside 1..deviceCount.
    PHIDDevice* device(size_t position) const;
    // The 1-based position of the device, 0 when absent.
    size_t positionOf(const PHIDDevice* device) const;
    // The 1-based position of a device with the same identity in the
    // present list (the same device, plugged in again), 0 when none.
    size_t positionOfIdentity(const std::string& identity) const;
    // The identity of a device of the list ("" for others).
    static std::string identityOf(const PHIDDevice* device);

    // No duplicates; removal of an absent listener does nothing.
    void addListener(PHIDManagerListener* listener);
    void removeListener(PHIDManagerListener* listener);

    // Delivers what the HID system has pending (values, then hot-plug).
    void dispatch();

    // PHIDSystemClient.
    void hidValue(const std::string& key, uint32_t cookie, int64_t value) override;
    // Devices came or went: the list is built anew. While the list is empty
    // a device that comes makes the list too.
    void hidDevicesChanged() override;

    // GuiIdleListener: dispatch.
    void OnIdle(double elapsedMs) override;

protected:
    PHIDManager();
    ~PHIDManager() override;

private:
    friend class Singleton<PHIDManager>;

    void build();

    PHIDSystem& system_;
    std::vector<std::unique_ptr<SystemHIDDevice>> devices_;
    std::vector<PHIDManagerListener*> listeners_;
    bool devicesAvailable_ = false;
    bool onTimer_ = false;
};

} // namespace tarvik
