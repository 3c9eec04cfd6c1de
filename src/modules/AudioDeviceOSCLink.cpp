/*
 * Passes calls between the audio device and OSC in both directions. An OSC setting change is
 * forwarded to the shared AudioDeviceSettings, and a device rate goes out as a message with the
 * rate as its one argument. Without an existing OSC client the rate is not sent, as none is
 * created for it.
 */
#include "modules/AudioDeviceOSCLink.h"

#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceSettings.h"
#include "osc/client/OSCClient.h"
#include "osc/OSCDeviceSettings.h"
#include "osc/packet/OSCSendArgument.h"

namespace tarvik {

namespace {

class DeviceSettingsForOSC : public OSCDeviceSettings {
public:
    void oscSettingChanged(const std::string& name, int32_t value) override
    {
        AudioDeviceSettings::shared().oscSettingChanged(name, value);
    }
};

void announceRate(const std::string& uid, int32_t rate)
{
    if (OSCClient* client = OSCClient::existing()) {
        OSCSendArgument argument{OSCSendArgument::Int2, 0.0f, rate, nullptr};
        client->sendCreatorMessage(uid, "/AudioDevice/SampleRate", &argument, 1);
    }
}

} // namespace

void linkAudioDeviceToOSC()
{
    // Static, because the installed pointer is used after this call returns.
    static DeviceSettingsForOSC settings;
    if (!OSCDeviceSettings::installed())
        OSCDeviceSettings::install(&settings);
    AudioDevice::setRateAnnouncer(&announceRate);
}

} // namespace tarvik
