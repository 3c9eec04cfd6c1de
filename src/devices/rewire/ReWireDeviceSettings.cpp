/*
 * Reads and writes the three stored settings of a device, passing both channel counts through the
 * same range rules on the way in and out. Applying edits starts from a read, so a text that does
 * not parse falls back to the stored value after clamping.
 */
#include "devices/rewire/ReWireDeviceSettings.h"

#include "platform/preferences/Settings.h"
#include "util/SettingNames.h"

#include <cerrno>
#include <cstdlib>

namespace tarvik {

namespace {

bool wholeNumber(const std::string& text, long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Leading blanks and a sign pass, trailing characters do not: " 12" gives 12, "12 " is refused
    // and leaves out untouched.
    if (errno == ERANGE || end == text.c_str() || *end != '\0')
        return false;
    out = value;
    return true;
}

} // namespace

std::string ReWireDeviceSettings::key(const std::string& device, const char* item)
{
    return "ReWireDevices" + setting::Separator + device + setting::Separator + item;
}

int32_t ReWireDeviceSettings::clampAudio(long value, int32_t deviceChannels)
{
    // Out of range means all channels, not the nearest limit: with 8 channels, 0 and 9 both give
    // 8, while 3 stays 3.
    return value < 1 || value > deviceChannels ? deviceChannels : int32_t(value);
}

int32_t ReWireDeviceSettings::clampMIDI(long value)
{
    return value < 0 || value > kMaxMIDIPorts ? 0 : int32_t(value);
}

ReWireDeviceSettings ReWireDeviceSettings::read(const std::string& device, int32_t deviceChannels)
{
    ReWireDeviceSettings settings;
    settings.audioChannels = deviceChannels;
    readConfigIntValue(key(device, "AudioChannels"), settings.audioChannels);
    settings.audioChannels = clampAudio(settings.audioChannels, deviceChannels);
    readConfigIntValue(key(device, "MIDIChannels"), settings.midiPorts);
    settings.midiPorts = clampMIDI(settings.midiPorts);
    readConfigIntValue(key(device, "AutoLaunch"), settings.autoLaunch);
    return settings;
}

ReWireDeviceSettings ReWireDeviceSettings::apply(const std::string& device, int32_t deviceChannels,
                                                 const std::string& audioText, const std::string& midiText,
                                                 bool autoLaunch)
{
    ReWireDeviceSettings settings = read(device, deviceChannels);
    long typed = 0;
    if (wholeNumber(audioText, typed))
        settings.audioChannels = clampAudio(typed, deviceChannels);
    if (wholeNumber(midiText, typed))
        settings.midiPorts = clampMIDI(typed);
    settings.autoLaunch = autoLaunch ? 1 : 0;
    // All three are written even when a text was refused, so a stored MIDI count of 300 is
    // replaced by 0 here.
    writeConfigIntValue(key(device, "AudioChannels"), settings.audioChannels);
    writeConfigIntValue(key(device, "MIDIChannels"), settings.midiPorts);
    writeConfigIntValue(key(device, "AutoLaunch"), settings.autoLaunch);
    return settings;
}

} // namespace tarvik
