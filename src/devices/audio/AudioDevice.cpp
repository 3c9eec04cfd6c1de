#include "devices/audio/AudioDevice.h"

#include "devices/audio/AudioDeviceSettings.h"
#include "devices/manager/DeviceManager.h"
#include "model/context/DSPInfo.h"
#include "engine/NodletInstance.h"
#include "platform/audio/PAudioRates.h"
#include "util/Log.h"
#include "util/threads/Semaphore.h"

#include <portaudio.h>

#include <cstring>

namespace tarvik {

namespace {

int paCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void* user)
{
    return static_cast<AudioDevice*>(user)->audioCallback(static_cast<const float*>(input),
                                                          static_cast<float*>(output), frames);
}

const char* const kDashes = "-------------------------------------------------------------------------------";

} // namespace

AudioDevice::AudioDevice(const std::string& typeId, int32_t deviceIndex, int32_t numIns, int32_t numOuts,
                         int32_t kind)
    : deviceIndex_(deviceIndex),
      kind_(kind),
      numIns_(numIns > 0 ? uint32_t(numIns) : 0),
      numOuts_(numOuts > 0 ? uint32_t(numOuts) : 0)
{
    this->typeId = typeId;
    instanceName = typeId;
    setChannels(SignalSample, numOuts_, numIns_);
    DeviceManager* devices = DeviceManager::instance();
    std::string recordName;
    if (AudioDeviceRecord* record = devices->getAudioDevice(deviceIndex)) {
        inputDevice_ = record->inputDevice;
        outputDevice_ = record->outputDevice;
        recordName = record->displayName;
    }
    label_ = instanceName + "(" + recordName + ")";
    Log::info("%s id:%d ins:%u outs:%u allocated!", label_.c_str(), deviceIndex, numIns_, numOuts_);
    instanceName = recordName;
    setInstanceName(recordName);
    setProperty("DeviceName", recordName);
    setWindowKind(GUINone);
    setCapabilityFlags(FlagOffline);
    pulledByDriver = true;
    loads_.reserve(32);
    AudioDeviceSettings::shared().readSettings();
    differentDevices_ = numOuts_ != 0 && numIns_ != 0 && inputDevice_ != outputDevice_;
    overloadThreshold_ = devices->getOverloadThreshold();
    Log::info("%s ctor out", label_.c_str());
}

AudioDevice::~AudioDevice()
{
    if (playing_.load(std::memory_order_acquire))
        onStop();
    closeStream();
    PAudioSetSampleRateCallback(nullptr, nullptr);
    DeviceManager* devices = DeviceManager::existing();
    if (devices) {
        if (acquireCount_ > 0)
            devices->releaseAudioDevice(instance_, deviceIndex_);
        if (AudioDeviceRecord* record = devices->getAudioDevice(deviceIndex_))
            if (record->device == this)
                record->device = nullptr;
    }
    Log::info("%s is released", label_.c_str());
}

void AudioDevice::initialize()
{
    instance_ = dynamic_cast<NodletInstance*>(getContext());
    Log::info("%s::initialize in", label_.c_str());
    startSemaphore_ = std::make_unique<Semaphore>("AudioDevice", 0, 1);
    Log::info("%s::initialize out", label_.c_str());
}

void AudioDevice::acquire()
{
    DeviceManager* devices = DeviceManager::instance();
    devices->acquireAudioDevice(instance_, deviceIndex_);
    ++acquireCount_;
    Log::info("%s is acquired", label_.c_str());
    if (instance_ && !instance_->isOffline() && devices->isPlaying(instance_, false))
        onPlay();
    else
        playing_.store(false, std::memory_order_release);
}

void AudioDevice::release()
{
    if (acquireCount_ > 0) {
        DeviceManager::instance()->releaseAudioDevice(instance_, deviceIndex_);
        --acquireCount_;
    }
    Log::info("%s is released", label_.c_str());
    if (playing_.load(std::memory_order_acquire))
        onStop();
    PAudioSetSampleRateCallback(nullptr, nullptr);
}

void AudioDevice::configChanged(const std::string& key, const std::string& value)
{
    AudioDeviceSettings::shared().configChanged(key, value, getInstanceName());
}

void AudioDevice::oscSettingChanged(const std::string& name, uint32_t value)
{
    AudioDeviceSettings::shared().oscSettingChanged(name, int32_t(value));
}

// --- start and stop -------------------------------------------------------------------

bool AudioDevice::onPlay()
{
    if (playing_.load(std::memory_order_acquire)) {
        Log::error("%s is already playing?!", label_.c_str());
        return true;
    }
    if (!instance_ || !startSemaphore_) {
        Log::error("%s, has refused to start Playing", label_.c_str());
        return false;
    }
    starting_.store(true, std::memory_order_release);
    Log::info("%s, has received Play command...", label_.c_str());
    PAudioSetSampleRateCallback(&AudioDevice::onDeviceSampleRateChanged, this);

    AudioDeviceSettings& settings = AudioDeviceSettings::shared();
    if (settings.alwaysUseDeviceSampleRate()) {
        const double rate = PAudioDeviceSampleRate(outputDevice_, false);
        if (rate != 0.0 && rate != instance_->getDSPInfo()->sampleRate) {
            Log::info("Current Audio Device sample rate is different, switching to it: %f", rate);
            instance_->resetStaticDSP(int(rate), 0, 0, 0, -1, false);
        }
        PAudioSetKeepStreamSampleRate(0);
    } else {
        PAudioSetConverterComplexity(AudioDeviceSettings::complexityCode(settings.converterComplexity()));
        PAudioSetConverterQuality(AudioDeviceSettings::clampedQuality(settings.converterQuality()));
    }
    firstCallback_.store(true, std::memory_order_release);
    crashed_.store(false, std::memory_order_release);
    busyReported_ = false;
    while (startSemaphore_->tryAcquire()) {
    }

    const DSPInfo* dsp = instance_->getDSPInfo();
    const double rate = double(dsp->intSampleRate);
    bool opened = false;
    PaStreamParameters in{}, out{};
    if (kind_ == AudioDeviceRecord::Duplex || kind_ == AudioDeviceRecord::OutputOnly) {
        if (kind_ == AudioDeviceRecord::Duplex) {
            Log::info("AudioDevice inputDevId: %d", inputDevice_);
            Log::info("AudioDevice outputDevId: %d", outputDevice_);
        } else {
            Log::info("AudioDevice outputDevId: %d", outputDevice_);
        }
        const bool withInput = kind_ == AudioDeviceRecord::Duplex && numIns_ > 0;
        if (withInput) {
            in.device = inputDevice_;
            in.channelCount = int(numIns_);
            in.sampleFormat = paFloat32;
            const PaDeviceInfo* info = Pa_GetDeviceInfo(inputDevice_);
            in.suggestedLatency = info ? info->defaultLowInputLatency : 0.0;
        }
        out.device = outputDevice_;
        out.channelCount = int(numOuts_);
        out.sampleFormat = paFloat32;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(outputDevice_);
        out.suggestedLatency = info ? info->defaultLowOutputLatency : 0.0;
        PaStream* stream = nullptr;
        const PaError error = Pa_OpenStream(&stream, withInput ? &in : nullptr, &out, rate, dsp->bufferSize,
                                            paDitherOff, &paCallback, this);
        if (error != paNoError) {
            reportPaError("Pa_OpenStream", error);
            starting_.store(false, std::memory_order_release);
            return false;
        }
        stream_ = stream;
        opened = true;
        if (withInput)
            PAudioStreamOpened(inputDevice_, true, rate);
        PAudioStreamOpened(outputDevice_, false, rate);
    } else if (kind_ == AudioDeviceRecord::InputOnly) {
        Log::error("NOT IMPLEMENTED");
    }

    Log::info("About to call Pa_StartStream");
    const PaError started = opened ? Pa_StartStream(static_cast<PaStream*>(stream_)) : paBadStreamPtr;
    Log::info("back from Pa_StartStream");
    if (started != paNoError) {
        reportPaError("Pa_StartStream", started);
        closeStream();
        starting_.store(false, std::memory_order_release);
        return false;
    }
    Log::info("%s::onPlay() Pa_StartStream then waiting on stream start", label_.c_str());
    if (startSemaphore_->timedAcquire(kStartTimeoutMs)) {
        Log::info("%s::onPlay() stream started!", label_.c_str());
        playing_.store(true, std::memory_order_release);
    } else {
        Log::error("playReq TIMEOUT!!");
        InstanceEvent event;
        event.setLongText("Driver timed out on play!");
        instance_->pushEvent(InstanceEvent::ErrorMessage, &event);
        closeStream();
    }
    const bool playing = playing_.load(std::memory_order_acquire);
    if (playing)
        Log::info("%s, has started Playing", label_.c_str());
    else
        Log::error("%s, has refused to start Playing", label_.c_str());
    starting_.store(false, std::memory_order_release);
    loadFactor_ = dsp->sampleRate / dsp->bufferSize;
    return playing;
}

void AudioDevice::closeStream()
{
    if (!stream_)
        return;
    const PaError error = Pa_CloseStream(static_cast<PaStream*>(stream_));
    stream_ = nullptr;
    if (error != paNoError)
        reportPaError("Pa_CloseStream", error);
}

bool AudioDevice::onStop()
{
    if (!playing_.load(std::memory_order_acquire)) {
        Log::error("%s::onStop() Logic error", label_.c_str());
        return false;
    }
    if (stream_) {
        closeStream();
        Log::info("%s has Stopped!", label_.c_str());
    } else {
        Log::error("%s::onStop() no _stream??", label_.c_str());
    }
    playing_.store(false, std::memory_order_release);
    return true;
}

// --- errors --------------------------------------------------------------------------

void AudioDevice::reportPaError(const char* operation, int error)
{
    const char* text = Pa_GetErrorText(error);
    Log::info("%s", kDashes);
    Log::error("%s", label_.c_str());
    Log::error("%s: Error number: %d message: %s", operation, error, text);
    Log::info("%s", kDashes);
    std::string message = getName() + "\nPortaudio error (" + operation + " : " + std::to_string(error)
                        + "): " + text;
    if (error == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        message += " Host Error(" + std::to_string(host ? host->errorCode : 0) + ")";
    }
    if (instance_) {
        InstanceEvent event;
        event.setLongText(message);
        instance_->pushEvent(InstanceEvent::ErrorMessage, &event);
    }
}

void AudioDevice::postErrorLine(const char* text, const char* detail)
{
    if (!instance_)
        return;
    InstanceEvent event;
    char line[255];
    size_t n = 0;
    for (const char* p = text; p && *p && n < sizeof line; ++p)
        line[n++] = *p;
    for (const char* p = detail; p && *p && n < sizeof line; ++p)
        line[n++] = *p;
    event.setText(std::string_view(line, n));
    instance_->pushEvent(InstanceEvent::ErrorLine, &event);
}

// --- rate notifications ------------------------------------------------------------------

namespace {
std::atomic<AudioDevice::RateAnnouncer> rateAnnouncer{nullptr};
}

void AudioDevice::setRateAnnouncer(RateAnnouncer announcer)
{
    rateAnnouncer.store(announcer, std::memory_order_release);
}

void AudioDevice::onDeviceSampleRateChanged(int32_t rate, void* module)
{
    auto* self = static_cast<AudioDevice*>(module);
    if (!self || !self->instance_)
        return;
    const bool starting = self->starting_.load(std::memory_order_acquire);
    int32_t count = self->rateNotifications_.load(std::memory_order_relaxed);
    if (!starting)
        count = self->rateNotifications_.fetch_add(1, std::memory_order_relaxed) + 1;
    const bool act = !self->differentDevices_ || count == 2;
    const int32_t current = int32_t(self->instance_->getDSPInfo()->intSampleRate);
    auto announce = [&] {
        if (RateAnnouncer announcer = rateAnnouncer.load(std::memory_order_acquire))
            announcer(self->getUID(), rate);
    };
    if (AudioDeviceSettings::shared().alwaysUseDeviceSampleRate()) {
        if (rate != current && !starting) {
            Log::info("AudioDevice sample rate changed to : %d", rate);
            if (act) {
                // The GUI thread stops, resets and restarts processing: never
                // this thread, which may be the stream's own.
                InstanceEvent event;
                NodletInstance::setEventInt(event, 0, rate);
                NodletInstance::setEventInt(event, 1, 0);
                self->instance_->pushEvent(InstanceEvent::DSPChange, &event);
            }
            announce();
        }
    } else if (rate != current) {
        announce();
        Log::info("Notification only - AudioDevice sample rate changed to : %d", rate);
    }
    if (self->differentDevices_ && count == 2)
        self->rateNotifications_.store(0, std::memory_order_relaxed);
}

} // namespace tarvik
