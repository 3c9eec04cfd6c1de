#include "platform/hid/PHIDSystem.h"

#include "platform/hid/PEvdevSystem.h"

namespace tarvik {

namespace {
std::unique_ptr<PHIDSystem>& installedHIDSystem()
{
    static std::unique_ptr<PHIDSystem> system;
    return system;
}
} // namespace

std::string PHIDSystem::usageName(uint32_t page, uint32_t usage) const
{
    if (page != kGenericDesktop)
        return {};
    switch (usage) {
    case kMouse: return "Generic Desktop Mouse";
    case kJoystick: return "Generic Desktop Joystick";
    case kGamePad: return "Generic Desktop Game Pad";
    case kKeyboard: return "Generic Desktop Keyboard";
    default: return {};
    }
}

PHIDSystem& PHIDSystem::current()
{
    if (PHIDSystem* system = installedHIDSystem().get())
        return *system;
    // Made on first use: opening udev is left until a device list is wanted.
    static std::unique_ptr<PHIDSystem> evdev;
    if (!evdev)
        evdev = std::make_unique<PEvdevSystem>();
    return *evdev;
}

PHIDSystem* PHIDSystem::installed()
{
    return installedHIDSystem().get();
}

void PHIDSystem::install(std::unique_ptr<PHIDSystem> system)
{
    installedHIDSystem() = std::move(system);
}

} // namespace tarvik
