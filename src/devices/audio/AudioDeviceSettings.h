#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

// The sample-rate policy shared by every audio device module of the
// process: whether a patch follows its interface's rate, and the rate
// converter's complexity and quality when it does not. Read from the
// settings the first time a module is built ("DSP.alwaysUseDeviceSampleRate"
// default 0, "DSP.audioConverterComplexity" default 1,
// "DSP.audioConverterQuality" default 64; no range check on reading, the
// start of a stream brings them into range), changed by the configuration
// broadcast and by OSC ("/Preferences/DSP/...", which also writes the
// settings).
//
// Threads: the values are atomics (relaxed: each is one independent word);
// readSettings and configChanged on the GUI thread, oscSettingChanged on the
// OSC receive thread.
class AudioDeviceSettings {
public:
    // The process-wide policy (the OSC preference methods reach it through
    // the link that registerBuiltinModules installs).
    static AudioDeviceSettings& shared();

    // Reads the three settings once per process (later calls do nothing).
    void readSettings();
    // For tests: forget what was read, back to the defaults.
    void resetToDefaults();

    bool alwaysUseDeviceSampleRate() const { return alwaysUseDeviceRate_.load(std::memory_order_relaxed); }
    int32_t converterComplexity() const { return complexity_.load(std::memory_order_relaxed); }
    int32_t converterQuality() const { return quality_.load(std::memory_order_relaxed); }

    // The converter values a stream starts with: complexity 0 'line', 2
    // 'bats', anything else 'norm'; quality clamped to 0..127.
    static uint32_t complexityCode(int32_t complexity);
    static int32_t clampedQuality(int32_t quality);

    // "DSP.alwaysUseDeviceSampleRate" "1" or "0" from the configuration
    // broadcast; other keys and values are ignored. True when handled.
    bool configChanged(const std::string& key, const std::string& value, const std::string& moduleName);
    // From OSC: "alwaysUseDeviceSampleRate" 0/1,
    // "audioConverterComplexity" 0..2, "audioConverterQuality" 0..127; any
    // other name or value changes and writes nothing.
    void oscSettingChanged(const std::string& name, int32_t value);

private:
    AudioDeviceSettings() = default;

    std::atomic<bool> alwaysUseDeviceRate_{false};
    std::atomic<int32_t> complexity_{1};
    std::atomic<int32_t> quality_{64};
    std::atomic<bool> settingsRead_{false};
};

} // namespace tarvik
