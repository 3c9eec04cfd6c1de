#include "devices/manager/DeviceManager.h"

#include "devices/audio/JackServerRetry.h"
#include "devices/audio/JackStream.h"
#include "devices/manager/AudioDeviceList.h"
#include "devices/manager/DrivingDevice.h"
#include "devices/midi/MIDIDriver.h"
#include "devices/timers/Timer.h"
#include "model/registry/UnknownNodlet.h"
#include "util/Log.h"

#include <pa_jack.h>
#include <portaudio.h>

#include <string>

namespace tarvik {

bool DeviceManager::isJackDevice(int32_t device)
{
    const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr;
    const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    return api && api->type == paJACK;
}

void DeviceManager::audioLibraryLost()
{
    if (slaveMode_ || !audioLibraryStarted_)
        return;
    if (!jackLost_)
        Log::info("DeviceManager: the audio library's JACK client lost its server; JACK devices get clients of "
                  "their own");
    jackLost_ = true;
    for (auto& device : audioDevices_)
        if (isJackDevice(device->outputDevice) || isJackDevice(device->inputDevice))
            device->ownJack = true;
}

void DeviceManager::refreshOwnJackDevices()
{
    for (auto& device : audioDevices_) {
        if (!device->ownJack)
            continue;
        // The server that runs now may run at another rate.
        if (const uint32_t rate = JackStream::serverRate(jackClientName_)) {
            device->numSampleRates = 1;
            device->sampleRates[0] = double(rate);
        }
    }
}

void DeviceManager::init()
{
    if (!slaveMode_) {
        Log::info("Initialising Devices...");
        Log::info("%s", kSeparator);
        // The JACK devices play through clients of their own under the
        // program's name (JackStream); the library's client only lists them.
        // The library keeps the pointer.
        static std::string libraryClientName;
        libraryClientName = jackClientName_ + "-devices";
        PaJack_SetClientName(libraryClientName.c_str());
        audioLibraryStarted_ = startAudioLibrary();
        if (!audioLibraryStarted_)
            audioDevices_.clear();
        // The name the server gave it (another program may hold the one
        // asked for), asked while the client is sure to be there: a
        // library started again in the process keeps a client already lost.
        libraryJackName_.clear();
        const char* given = nullptr;
        if (audioLibraryStarted_ && !jackLost_ && Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0
            && PaJack_GetClientName(&given) == paNoError && given)
            libraryJackName_ = given;
        Log::info("Passed Pa_Initialize()");
        if (audioLibraryStarted_)
            enumerateAudioDevices();
    }
    enumerateMIDIDevices();
    Log::info("Now enumerating Slave Devices...");
    if (slaveMode_) {
        SlaveDeviceRecord slave;
        slave.kind = 2;
        slave.displayName = "Nodlet ReWire";
        slave.ins = 0;
        slave.outs = 96;
        slave.available = slave.valid = true;
        slave.uniqueName = "ReWire";
        slaveDevices_.assign(1, slave);
    } else {
        slaveDevices_.clear();
    }
    for (size_t i = 0; i < slaveDevices_.size(); ++i)
        Log::info("Slave_%zu %s", i, slaveDevices_[i].displayName.c_str());
    Log::info("%s", kSeparator);
}

bool DeviceManager::startAudioLibrary()
{
    bool started = false;
    // The library lists no JACK device when its client was not taken; on a
    // server that listens it is started again (ended first: the library
    // asks its back ends only when it starts).
    const auto start = [&started]() {
        if (started) {
            Pa_Terminate();
            started = false;
        }
        const PaError error = Pa_Initialize();
        if (error != paNoError) {
            Log::error("Pa_Initialize Error number: %d Error message: %s", int(error), Pa_GetErrorText(error));
            return true;
        }
        started = true;
        return Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0;
    };
    JackServerRetry::run(start, [] { return JackServerRetry::serverListens(); });
    return started;
}

int32_t DeviceManager::enumerateAudioDevices()
{
    Log::info("Now enumerating Audio Devices...");
    AudioDeviceList::Suffixes suffixes{inSuffix_, outSuffix_, duplexSuffix_};
    audioDevices_ = AudioDeviceList::build(AudioDeviceList::describeLibraryDevices(), suffixes);
    if (jackLost_)
        audioLibraryLost();
    return int32_t(audioDevices_.size());
}

int32_t DeviceManager::defaultAudioDevice() const
{
    const int32_t system = audioLibraryStarted_ ? AudioDeviceList::defaultOutputDevice() : -1;
    int32_t first = -1;
    for (size_t i = 0; i < audioDevices_.size(); ++i) {
        const AudioDeviceRecord& r = *audioDevices_[i];
        if (!r.valid || !r.listed || !r.available || r.maxOutputs <= 0 || r.kind == AudioDeviceRecord::InputOnly)
            continue;
        if (system >= 0 && r.outputDevice == system)
            return int32_t(i);
        if (first < 0)
            first = int32_t(i);
    }
    return first;
}

void DeviceManager::close()
{
    Log::info("DeviceManager::close() in");
    // Device modules still bound close their streams before the library goes.
    for (auto& device : audioDevices_)
        if (device->inUse() && device->device)
            device->device->onStop();
    if (!slaveMode_ && audioLibraryStarted_) {
        audioLibraryStarted_ = false;
        // A JACK client whose server went away cannot be ended: the library
        // would wait for the server or end the process. It goes with the
        // process. A server killed just now may not have been noticed yet:
        // one that no longer answers counts as lost too, and so does one
        // without the library's client (a server started since, where the
        // JACK library freed the client at the first open after the loss).
        if (!jackLost_ && Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0
            && !JackStream::hasClient(jackClientName_, libraryJackName_))
            jackLost_ = true;
        if (jackLost_) {
            Log::info("DeviceManager: the audio library is left as it is (its JACK client lost its server)");
        } else {
            Pa_Terminate();
            Log::info("Passed Pa_Terminate()");
        }
    }
    audioDevices_.clear();
    slaveDevices_.clear();
    midiDevices_.clear();
    MIDIDriver::teardown();
    UnknownNodlet::setMissingMIDIDevices(nullptr);
    midiInputNames_.clear();
    midiOutputNames_.clear();
    if (!instances_.empty()) {
        Log::error("DeviceManager ASSERT failed %d", int(instances_.size()));
        for (auto& [instance, r] : instances_) {
            if (r->timer) {
                r->timer->stop();
                r->timer->destroy();
                r->timer = nullptr;
            }
        }
        driven_.clear();
        instances_.clear();
    }
    Log::info("DeviceManager::close() out");
}

} // namespace tarvik
