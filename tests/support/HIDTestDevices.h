/*
 * Builds descriptions of a joystick and a mouse as plain data, with no hardware involved. Both
 * device builders fill their element lists through hidElement, and their key tells apart several
 * devices of one kind.
 */
#pragma once
#include "platform/hid/PHIDSystem.h"

#include <string>

namespace tarvik::test {

// Devices as a HID system lists them, for the in-process system.
inline PHIDElementInfo hidElement(uint32_t cookie, PHIDElementType type, std::string name, bool relative,
                                  int64_t minimum, int64_t maximum)
{
    // Fields not set here keep the defaults of PHIDElementInfo.
    PHIDElementInfo e;
    e.cookie = cookie;
    e.type = type;
    e.name = std::move(name);
    e.relative = relative;
    e.minimum = minimum;
    e.maximum = maximum;
    return e;
}

// Two absolute axes (0..255) and two buttons, plus an LED.
inline PHIDDeviceInfo hidJoystick(const std::string& key = "joy")
{
    PHIDDeviceInfo d;
    d.key = key;
    // Key "joy" gives identity "Stick|joy". A second stick needs another key, or both share key
    // and identity.
    d.identity = "Stick|" + key;
    d.product = "Stick";
    d.primaryUsagePage = PHIDSystem::kGenericDesktop;
    d.primaryUsage = PHIDSystem::kJoystick;
    // Y has the type Misc, not Axis, though its range equals that of X, so code that picks axes by
    // type alone finds one here.
    d.elements = {hidElement(0x30, PHIDElementType::Axis, "X", false, 0, 255),
                  hidElement(0x31, PHIDElementType::Misc, "Y", false, 0, 255),
                  hidElement(0x50, PHIDElementType::Button, "Trigger", false, 0, 1),
                  hidElement(0x51, PHIDElementType::Button, "Thumb", false, 0, 1),
                  hidElement(0x60, PHIDElementType::Output, "LED", false, 0, 1)};
    return d;
}

// Two relative axes and one button.
inline PHIDDeviceInfo hidMouse(const std::string& key = "mouse")
{
    PHIDDeviceInfo d;
    d.key = key;
    d.identity = "Mouse|" + key;
    d.product = "Mouse";
    d.primaryUsagePage = PHIDSystem::kGenericDesktop;
    d.primaryUsage = PHIDSystem::kMouse;
    // Relative axes report movement, so their range is signed around zero, unlike the joystick's
    // 0..255 positions.
    d.elements = {hidElement(0x10, PHIDElementType::Axis, "X", true, -127, 127),
                  hidElement(0x11, PHIDElementType::Axis, "Y", true, -127, 127),
                  hidElement(0x20, PHIDElementType::Button, "Left", false, 0, 1)};
    return d;
}

} // namespace tarvik::test
