/*
 * Turns the HID system's description of a device into a name, a type and a table of elements by
 * cookie, all in the constructor. Nothing is opened there: start opens the device by its key, and
 * open_ records the result so that close and the destructor close it only when it is open.
 */
#include "devices/hid/SystemHIDDevice.h"

#include "platform/hid/PHIDSystem.h"
#include "util/Log.h"

namespace tarvik {

namespace {

constexpr size_t kMaxNameLength = 255;

// Names are kept in ASCII, at most 255 characters.
std::string asciiName(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= kMaxNameLength)
            break;
        // Works byte by byte: a two-byte UTF-8 letter becomes two question marks.
        out += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    return out;
}

} // namespace

SystemHIDDevice::SystemHIDDevice(PHIDSystem& system, const PHIDDeviceInfo& info)
    : system_(system), key_(info.key), identity_(info.identity)
{
    name_ = asciiName(info.product);
    // Falls back only for an empty product name; one made wholly of non-ASCII bytes is question
    // marks, not empty.
    if (name_.empty())
        name_ = asciiName(system.usageName(info.primaryUsagePage, info.primaryUsage));
    Log::info("init:%s usage:%u", name_.c_str(), info.primaryUsage);
    if (info.primaryUsagePage == PHIDSystem::kGenericDesktop && info.primaryUsage == PHIDSystem::kKeyboard) {
        type_ = Keyboard;
        Log::info("is a keyboard");
    } else if (info.primaryUsagePage == PHIDSystem::kGenericDesktop && info.primaryUsage == PHIDSystem::kMouse) {
        type_ = Mouse;
        Log::info("is a mouse");
    } else {
        type_ = Other;
        Log::info("is something else");
    }

    for (const PHIDElementInfo& e : info.elements) {
        std::string name = asciiName(e.name);
        if (name.empty())
            name = "Unnamed Element";
        // Matches names that start with Page; they are skipped before numbering, so they leave no
        // gap in the indexes.
        if (name.rfind("Page", 0) == 0) {
            Log::info("%s will not be used until further notice!", name.c_str());
            continue;
        }
        PHIDElement element;
        // Misc shares the axis count: Misc, Button, Axis in that order become axis 0, button 0,
        // axis 1.
        switch (e.type) {
        case PHIDElementType::Misc:
        case PHIDElementType::Axis:
            element.kind = PHIDElement::Axis;
            element.index = axisCount_++;
            break;
        case PHIDElementType::Button:
            element.kind = PHIDElement::Button;
            element.index = buttonCount_++;
            break;
        default:
            Log::info("elem:%s unmanaged type: %d", name.c_str(), int(e.type));
            continue;
        }
        element.cookie = e.cookie;
        element.name = name;
        element.absolute = !e.relative;
        element.minimum = e.minimum;
        element.maximum = e.maximum;
        Log::info("elem:%s %d cookie:%u [%lld;%lld] abs:%d", name.c_str(), int(e.type), e.cookie,
                  static_cast<long long>(e.minimum), static_cast<long long>(e.maximum), element.absolute ? 1 : 0);
        // A cookie listed twice keeps the later element; its number stays used.
        elements_[e.cookie] = std::move(element);
    }
}

SystemHIDDevice::~SystemHIDDevice()
{
    if (open_)
        system_.close(key_);
}

bool SystemHIDDevice::start()
{
    Log::info("%s::start()", name_.c_str());
    // A failed open leaves open_ false, so no close is sent for it.
    open_ = system_.open(key_);
    return open_;
}

bool SystemHIDDevice::close()
{
    Log::info("%s::close()", name_.c_str());
    if (open_)
        system_.close(key_);
    // Cleared so that a second close, or the destructor, does not reach the system again.
    open_ = false;
    return true;
}

} // namespace tarvik
