#include "platform/hid/PHIDSystem.h"

#include "platform/hid/PEvdevSystem.h"

namespace tarvik {

namespace {
std::unique_ptr<PHIDSystem>& installed()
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
    std::unique_ptr<PHIDSystem>& system = installed();
    if (!system)
        system = std::make_unique<PEvdevSystem>();
    return *system;
}

void PHIDSystem::install(std::unique_ptr<PHIDSystem> system)
{
    installed() = std::move(system);
}

} // namespace tarvik
