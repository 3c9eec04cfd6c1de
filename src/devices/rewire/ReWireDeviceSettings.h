#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// The user's settings of one ReWire device, under "ReWireDevices.<device>.":
// "AudioChannels" (default and upper limit the device's channel count; below
// 1 or above it: the channel count), "MIDIChannels" (default 2; negative or
// above 256: 0) and "AutoLaunch" (default 1: the device's application starts
// and quits with its module). Read when a device module is made; edited in
// the ReWire devices window.
//
// Threads: GUI thread (the settings store).
struct ReWireDeviceSettings {
    static constexpr int32_t kMaxMIDIPorts = 256;

    int32_t audioChannels = 0;
    int32_t midiPorts = 2;
    int32_t autoLaunch = 1;

    static std::string key(const std::string& device, const char* item);
    // The stored values with the range rules applied (autoLaunch as stored).
    static ReWireDeviceSettings read(const std::string& device, int32_t deviceChannels);
    static int32_t clampAudio(long value, int32_t deviceChannels);
    static int32_t clampMIDI(long value);

    // What "Apply" stores from the two texts and the box: a text that is not
    // a whole decimal number within a long keeps the stored value; the range
    // rules apply either way. Writes the three settings and returns them.
    static ReWireDeviceSettings apply(const std::string& device, int32_t deviceChannels, const std::string& audioText,
                                      const std::string& midiText, bool autoLaunch);
};

} // namespace tarvik
