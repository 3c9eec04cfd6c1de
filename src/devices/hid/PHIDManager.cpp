/*
 * Holds the computer's HID devices and routes what the HID system reports to them. On an idle pass
 * the system is dispatched with the manager as its client: a value goes to the device with its key
 * and on to that device's listeners, while a hot-plug rebuilds the list. init only builds the
 * list, so start must follow to open the devices. Rebuilding or closing deletes the old devices
 * and ends every pointer to them.
 */
#include "devices/hid/PHIDManager.h"

#include "devices/hid/PHIDManagerListener.h"
#include "devices/hid/SystemHIDDevice.h"
#include "engine/idle/HostGUITimer.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

PHIDManager::PHIDManager() : system_(PHIDSystem::current())
{
    // Registers only when the timer already exists; otherwise someone must call dispatch. onTimer_
    // tells the destructor whether there is a registration to undo.
    if (HostGUITimer* timer = HostGUITimer::existing()) {
        timer->addGuiIdleListener(this);
        onTimer_ = true;
    }
}

PHIDManager::~PHIDManager()
{
    if (onTimer_)
        if (HostGUITimer* timer = HostGUITimer::existing())
            timer->removeGuiIdleListener(this);
    close();
}

void PHIDManager::build()
{
    // Appends to devices_, so the caller empties it first.
    std::vector<PHIDDeviceInfo> list;
    if (!system_.listDevices(list)) {
        devicesAvailable_ = false;
        Log::error("HIDBuildDeviceList failed");
        return;
    }
    if (list.empty()) {
        devicesAvailable_ = false;
        Log::error("No HID Devices found");
        return;
    }
    for (const PHIDDeviceInfo& info : list) {
        devices_.push_back(std::make_unique<SystemHIDDevice>(system_, info));
        // The logged number counts from 0, positions from 1: the device logged as 0 is device(1).
        Log::info("PHIDDevice%zu*%s*", devices_.size() - 1, devices_.back()->name().c_str());
    }
    devicesAvailable_ = true;
    Log::info("Found %zu HID devices", devices_.size());
}

bool PHIDManager::init()
{
    Log::info("PHIDManager::init()");
    Log::info("%s", std::string(79, '-').c_str());
    // A list built before is replaced whole.
    for (auto& d : devices_)
        d->close();
    devices_.clear();
    build();
    return devicesAvailable_;
}

void PHIDManager::start()
{
    Log::info("PHIDManager::start() in");
    for (auto& d : devices_)
        d->start();
    Log::info("PHIDManager::start() out");
}

void PHIDManager::close()
{
    Log::info("PHIDManager::close() in");
    for (auto& d : devices_)
        d->close();
    devices_.clear();
    devicesAvailable_ = false;
    // Manager listeners are dropped as well and must register again; the idle registration stays.
    listeners_.clear();
    Log::info("PHIDManager::close() out");
}

void PHIDManager::restart(bool force)
{
    if (!devicesAvailable_ && !force)
        return;
    // The old devices stay alive until every listener has moved on.
    std::vector<std::unique_ptr<SystemHIDDevice>> old;
    // Swapped out because init clears devices_; close() would not do here, since it empties
    // listeners_ too.
    old.swap(devices_);
    for (auto& d : old)
        d->close();
    init();
    start();
    // A copy is walked because devicesChanged may add or remove listeners; one removed meanwhile
    // is skipped. They are told even when the new list is empty.
    const std::vector<PHIDManagerListener*> listeners = listeners_;
    for (PHIDManagerListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->devicesChanged();
    for (auto& d : old)
        d->close();
}

PHIDDevice* PHIDManager::device(size_t position) const
{
    // With 3 devices, 3 gives devices_[2], while 0 and 4 give null.
    return position >= 1 && position <= devices_.size() ? devices_[position - 1].get() : nullptr;
}

size_t PHIDManager::positionOf(const PHIDDevice* device) const
{
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].get() == device)
            return i + 1;
    return 0;
}

size_t PHIDManager::positionOfIdentity(const std::string& identity) const
{
    // identityOf answers an empty string for foreign devices, which must not match a device
    // lacking an identity.
    if (identity.empty())
        return 0;
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i]->identity() == identity)
            return i + 1;
    return 0;
}

std::string PHIDManager::identityOf(const PHIDDevice* device)
{
    const auto* system = dynamic_cast<const SystemHIDDevice*>(device);
    return system ? system->identity() : std::string();
}

void PHIDManager::addListener(PHIDManagerListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void PHIDManager::removeListener(PHIDManagerListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void PHIDManager::dispatch()
{
    system_.dispatch(*this);
}

void PHIDManager::hidValue(const std::string& key, uint32_t cookie, int64_t value)
{
    // The first device with the key takes the value; an unknown key drops it.
    for (auto& d : devices_)
        if (d->key() == key) {
            d->deliver(cookie, value);
            return;
        }
}

void PHIDManager::hidDevicesChanged()
{
    Log::info("PHIDManager: devices were plugged in or removed");
    restart(true);
}

void PHIDManager::OnIdle(double)
{
    dispatch();
}

} // namespace tarvik
