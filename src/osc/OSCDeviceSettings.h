#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// What the OSC preference methods ("/Preferences/DSP/...") need of the audio
// device: applying "alwaysUseDeviceSampleRate", "audioConverterComplexity"
// or "audioConverterQuality" with an int (values out of range are ignored
// there). The audio device installs itself; without one the methods only
// log.
//
// oscSettingChanged runs on the OSC receive thread; install and installed
// on any thread.
class OSCDeviceSettings {
public:
    virtual ~OSCDeviceSettings() = default;
    virtual void oscSettingChanged(const std::string& name, int32_t value) = 0;

    static void install(OSCDeviceSettings* settings);
    static OSCDeviceSettings* installed();
};

} // namespace tarvik
