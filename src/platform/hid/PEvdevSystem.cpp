#include "platform/hid/PEvdevSystem.h"

#include "util/Log.h"

#include <libevdev/libevdev.h>
#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr const char* kEventNodePrefix = "/dev/input/event";

uint32_t cookieOf(unsigned type, unsigned code)
{
    return (uint32_t(type) << 16) | uint32_t(code);
}

// The number of an event node, for ordering: event2 before event10.
long nodeNumber(const std::string& node)
{
    return std::strtol(node.c_str() + std::strlen(kEventNodePrefix), nullptr, 10);
}

bool isEventNode(const char* node)
{
    return node && std::strncmp(node, kEventNodePrefix, std::strlen(kEventNodePrefix)) == 0;
}

std::string codeName(unsigned type, unsigned code)
{
    const char* name = libevdev_event_code_get_name(type, code);
    return name ? name : "";
}

// The primary usage from what the device can report.
void classify(libevdev* d, PHIDDeviceInfo& info)
{
    auto has = [d](unsigned type, unsigned code) { return libevdev_has_event_code(d, type, code) != 0; };
    info.primaryUsagePage = PHIDSystem::kGenericDesktop;
    if (has(EV_REL, REL_X) && has(EV_REL, REL_Y) && has(EV_KEY, BTN_LEFT))
        info.primaryUsage = PHIDSystem::kMouse;
    else if (has(EV_KEY, KEY_A) && has(EV_KEY, KEY_Z) && has(EV_KEY, KEY_SPACE))
        info.primaryUsage = PHIDSystem::kKeyboard;
    else if (has(EV_KEY, BTN_GAMEPAD))
        info.primaryUsage = PHIDSystem::kGamePad;
    else if (has(EV_ABS, ABS_X) && (has(EV_KEY, BTN_JOYSTICK) || has(EV_KEY, BTN_TRIGGER)))
        info.primaryUsage = PHIDSystem::kJoystick;
    else
        info.primaryUsage = info.primaryUsagePage = 0;
}

} // namespace

PEvdevSystem::PEvdevSystem()
{
    udev_ = udev_new();
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_
        && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0
            || udev_monitor_enable_receiving(monitor_) < 0)) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (monitor_) {
        // The monitor is only polled: it must never block the GUI thread.
        const int fd = udev_monitor_get_fd(monitor_);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

PEvdevSystem::~PEvdevSystem()
{
    for (auto& [key, o] : open_) {
        libevdev_free(o.device);
        ::close(o.fd);
    }
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

PHIDDeviceInfo PEvdevSystem::describe(const std::string& node, libevdev* d)
{
    PHIDDeviceInfo info;
    info.key = node;
    const char* name = libevdev_get_name(d);
    const char* phys = libevdev_get_phys(d);
    const char* uniq = libevdev_get_uniq(d);
    info.product = name ? name : "";
    info.identity = info.product + "|" + (phys ? phys : "") + "|" + (uniq ? uniq : "");
    classify(d, info);

    auto add = [&](unsigned type, unsigned code, PHIDElementType kind, bool relative, int64_t minimum,
                   int64_t maximum) {
        PHIDElementInfo e;
        e.cookie = cookieOf(type, code);
        e.type = kind;
        e.name = codeName(type, code);
        e.relative = relative;
        e.minimum = minimum;
        e.maximum = maximum;
        info.elements.push_back(std::move(e));
    };
    // Multi-touch slots are not axes a player moves.
    for (unsigned code = 0; code < ABS_MT_SLOT; ++code)
        if (libevdev_has_event_code(d, EV_ABS, code))
            add(EV_ABS, code, PHIDElementType::Axis, false, libevdev_get_abs_minimum(d, code),
                libevdev_get_abs_maximum(d, code));
    // The high-resolution wheels repeat the plain ones.
    for (unsigned code = 0; code <= REL_MAX; ++code)
        if (code != REL_WHEEL_HI_RES && code != REL_HWHEEL_HI_RES && libevdev_has_event_code(d, EV_REL, code))
            add(EV_REL, code, PHIDElementType::Axis, true, -127, 127);
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(d, EV_KEY, code))
            add(EV_KEY, code, PHIDElementType::Button, false, 0, 1);
    if (libevdev_has_event_code(d, EV_MSC, MSC_SCAN))
        add(EV_MSC, MSC_SCAN, PHIDElementType::ScanCodes, false, 0, 0);
    for (unsigned code = 0; code <= LED_MAX; ++code)
        if (libevdev_has_event_code(d, EV_LED, code))
            add(EV_LED, code, PHIDElementType::Output, false, 0, 1);
    return info;
}

bool PEvdevSystem::listDevices(std::vector<PHIDDeviceInfo>& out)
{
    out.clear();
    if (!udev_)
        return false;
    udev_enumerate* scan = udev_enumerate_new(udev_);
    if (!scan)
        return false;
    std::vector<std::string> nodes;
    if (udev_enumerate_add_match_subsystem(scan, "input") >= 0 && udev_enumerate_scan_devices(scan) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(scan))
        {
            udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            const char* node = udev_device_get_devnode(device);
            if (isEventNode(node))
                nodes.emplace_back(node);
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(scan);
    std::sort(nodes.begin(), nodes.end(),
              [](const std::string& a, const std::string& b) { return nodeNumber(a) < nodeNumber(b); });

    int refused = 0;
    for (const std::string& node : nodes) {
        const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            ++refused;
            continue;
        }
        libevdev* device = nullptr;
        if (libevdev_new_from_fd(fd, &device) == 0) {
            out.push_back(describe(node, device));
            libevdev_free(device);
        }
        ::close(fd);
    }
    if (refused > 0)
        Log::info("HID: %d input devices cannot be read by this user", refused);
    return true;
}

bool PEvdevSystem::open(const std::string& key)
{
    if (!isEventNode(key.c_str()) || open_.count(key))
        return false;
    const int fd = ::open(key.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        ::close(fd);
        return false;
    }
    open_[key] = Open{fd, device, false};
    return true;
}

void PEvdevSystem::close(const std::string& key)
{
    auto it = open_.find(key);
    if (it == open_.end())
        return;
    libevdev_free(it->second.device);
    ::close(it->second.fd);
    open_.erase(it);
}

void PEvdevSystem::readDevice(const std::string&, Open& o, size_t index, std::vector<Value>& out, bool& gone)
{
    input_event ev;
    for (size_t n = 0; n < kMaxEventsPerDevice; ++n) {
        const unsigned flags = o.syncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL;
        const int rc = libevdev_next_event(o.device, flags, &ev);
        if (rc == -EAGAIN) {
            // The end of a resynchronisation after dropped events: go on
            // with the normal stream.
            if (o.syncing) {
                o.syncing = false;
                continue;
            }
            return;
        }
        if (rc < 0) {
            gone = true;
            return;
        }
        if (rc == LIBEVDEV_READ_STATUS_SYNC)
            o.syncing = true;
        const bool used = ev.type == EV_ABS || ev.type == EV_REL || (ev.type == EV_KEY && ev.value != 2);
        if (used)
            out.push_back({index, cookieOf(ev.type, ev.code), int64_t(ev.value)});
    }
}

bool PEvdevSystem::takeHotPlug()
{
    if (!monitor_)
        return false;
    bool changed = false;
    // Bounded: a storm of notices waits for the next pass.
    for (int n = 0; n < 256; ++n) {
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device)
            break;
        const char* action = udev_device_get_action(device);
        if (isEventNode(udev_device_get_devnode(device)) && action
            && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0))
            changed = true;
        udev_device_unref(device);
    }
    return changed;
}

void PEvdevSystem::dispatch(PHIDSystemClient& client)
{
    // Everything is read before anything is delivered: a client may open and
    // close devices from its calls.
    values_.clear();
    keys_.clear();
    bool changed = false;
    std::vector<std::string> vanished;
    for (auto& [key, o] : open_) {
        bool gone = false;
        keys_.push_back(key);
        readDevice(key, o, keys_.size() - 1, values_, gone);
        if (gone)
            vanished.push_back(key);
    }
    for (const std::string& key : vanished) {
        close(key);
        changed = true;
    }
    if (takeHotPlug())
        changed = true;
    for (const Value& v : values_)
        client.hidValue(keys_[v.device], v.cookie, v.value);
    if (changed)
        client.hidDevicesChanged();
}

} // namespace tarvik
