/*
 * Keeps the process-wide sample-rate policy in atomics and changes it from three sources: the
 * stored settings, the configuration broadcast and OSC. The stored settings are read once and kept
 * as found, while OSC values are range-checked before they are stored. A change of the rate policy
 * by broadcast or OSC is also passed to the audio layer, whose keep-rate switch is the inverse of
 * the policy. Converter values are only stored here, for later readers to fetch.
 */
#include "devices/audio/AudioDeviceSettings.h"

#include "platform/audio/PAudioRates.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"

namespace tarvik {

AudioDeviceSettings& AudioDeviceSettings::shared()
{
    // Allocated once and never deleted, so no destructor runs at exit while another thread may
    // still read the values.
    static AudioDeviceSettings* settings = new AudioDeviceSettings();
    return *settings;
}

void AudioDeviceSettings::readSettings()
{
    // The exchange tests and sets the flag in one step, so only the first caller goes on, until
    // resetToDefaults() clears it.
    if (settingsRead_.exchange(true, std::memory_order_acq_rel))
        return;
    int32_t always = 0;
    readConfigIntValue("DSP.alwaysUseDeviceSampleRate", always);
    // Only exactly 1 turns the policy on; a stored 2 or -1 counts as off.
    alwaysUseDeviceRate_.store(always == 1, std::memory_order_relaxed);
    if (always == 1)
        Log::info("Always using Audio Device Sample Rate from config");
    int32_t complexity = 1;
    int32_t quality = 64;
    readConfigIntValue("DSP.audioConverterComplexity", complexity);
    readConfigIntValue("DSP.audioConverterQuality", quality);
    // Stored unchecked: a quality of 200 stays 200 here and becomes 127 only through
    // clampedQuality().
    complexity_.store(complexity, std::memory_order_relaxed);
    quality_.store(quality, std::memory_order_relaxed);
    if (complexity != 1)
        Log::info("non-default AudioConverter Complexity from config: %d", complexity);
    if (quality != 64)
        Log::info("non-default AudioConverter Quality from config: %d", quality);
}

void AudioDeviceSettings::resetToDefaults()
{
    alwaysUseDeviceRate_.store(false, std::memory_order_relaxed);
    complexity_.store(1, std::memory_order_relaxed);
    quality_.store(64, std::memory_order_relaxed);
    // Cleared last with release order, so a readSettings() that sees the cleared flag also sees
    // the defaults above. The saved settings are not touched.
    settingsRead_.store(false, std::memory_order_release);
}

uint32_t AudioDeviceSettings::complexityCode(int32_t complexity)
{
    if (complexity == 0)
        return kPAudioComplexityLinear;
    if (complexity == 2)
        return kPAudioComplexityMastering;
    return kPAudioComplexityNormal;
}

int32_t AudioDeviceSettings::clampedQuality(int32_t quality)
{
    // For example, -5 gives 0, 64 stays 64 and 200 gives 127.
    return quality < 0 ? 0 : quality > 127 ? 127 : quality;
}

bool AudioDeviceSettings::configChanged(const std::string& key, const std::string& value,
                                        const std::string& moduleName)
{
    if (key != "DSP.alwaysUseDeviceSampleRate")
        return false;
    // The text is compared exactly, so "01" or "true" falls through to false and changes nothing.
    // Unlike the OSC path, this one does not write the setting.
    if (value == "1") {
        Log::info("Always Use Device Sample Rate turned on through config for: %s", moduleName.c_str());
        // 0 means the stream need not keep its own rate, the opposite of the policy value stored
        // next.
        PAudioSetKeepStreamSampleRate(0);
        alwaysUseDeviceRate_.store(true, std::memory_order_relaxed);
        return true;
    }
    if (value == "0") {
        Log::info("Always Use Device Sample Rate turned off through config for: %s", moduleName.c_str());
        alwaysUseDeviceRate_.store(false, std::memory_order_relaxed);
        PAudioSetKeepStreamSampleRate(1);
        return true;
    }
    return false;
}

void AudioDeviceSettings::oscSettingChanged(const std::string& name, int32_t value)
{
    if (name == "alwaysUseDeviceSampleRate") {
        if (value == 1) {
            alwaysUseDeviceRate_.store(true, std::memory_order_relaxed);
            PAudioSetKeepStreamSampleRate(0);
            Log::info("Always Use Device Sample Rate turned on through OSC");
            writeConfigIntValue("DSP.alwaysUseDeviceSampleRate", 1);
        } else if (value == 0) {
            alwaysUseDeviceRate_.store(false, std::memory_order_relaxed);
            PAudioSetKeepStreamSampleRate(1);
            Log::info("Always Use Device Sample Rate turned off through OSC");
            writeConfigIntValue("DSP.alwaysUseDeviceSampleRate", 0);
        }
    } else if (name == "audioConverterComplexity") {
        if (value >= 0 && value <= 2) {
            complexity_.store(value, std::memory_order_relaxed);
            Log::info("Audio Converter Complexity changed through OSC %d", value);
            writeConfigIntValue("DSP.audioConverterComplexity", value);
        }
    } else if (name == "audioConverterQuality") {
        // Out-of-range values are dropped, not clamped: 128 leaves the previous quality in place
        // and writes nothing.
        if (value >= 0 && value <= 127) {
            quality_.store(value, std::memory_order_relaxed);
            Log::info("Audio Converter Quality changed through OSC %d", value);
            writeConfigIntValue("DSP.audioConverterQuality", value);
        }
    }
}

} // namespace tarvik
