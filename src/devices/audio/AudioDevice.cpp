/*
 * Runs one audio device as a module, either through a PortAudio stream (stream_) or through a JACK
 * client of its own (jack_). onPlay() applies the rate settings, opens one of the two and waits in
 * startOpened() until the stream has really started; onStop() closes a PortAudio stream but only
 * silences a healthy JACK client. OnIdle() watches for a lost server. The atomics playing_ and
 * starting_ tell these paths, and the sample rate callback, which phase the device is in.
 */
#include "devices/audio/AudioDevice.h"

#include "devices/audio/AudioDeviceSettings.h"
#include "devices/audio/JackStream.h"
#include "devices/manager/DeviceManager.h"
#include "model/context/DSPInfo.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "platform/audio/PAudioRates.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/threads/CallWithin.h"
#include "util/threads/Semaphore.h"

#include <portaudio.h>

#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace tarvik {

namespace {

// PortAudio calls plain functions only, so the module travels as the user pointer given to
// Pa_OpenStream. The result of audioCallback goes back to PortAudio, which reads it as whether to
// continue the stream.
int paCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void* user)
{
    return static_cast<AudioDevice*>(user)->audioCallback(static_cast<const float*>(input),
                                                          static_cast<float*>(output), frames);
}

const char* const kDashes = "-------------------------------------------------------------------------------";

// Pa_CloseStream within ms: a driver whose server died may never return
// from it, and the GUI thread must not hang with it. False when the close
// did not return in time (the helper thread is left to it).
bool closeWithin(PaStream* stream, uint32_t ms, PaError& error)
{
    // The lambda copies the stream pointer and nothing of the module, so a helper that returns
    // late does not touch an AudioDevice that may be gone by then.
    const std::optional<int> closed = callWithin<int>(ms, [stream] { return int(Pa_CloseStream(stream)); });
    if (!closed)
        return false;
    error = PaError(*closed);
    return true;
}

// closeJack() logs AudioDevice's constant for a close that JackStream carries out, so the two must
// stay equal for the message to be true.
static_assert(JackStream::kCloseTimeoutMs == AudioDevice::kCloseTimeoutMs);

} // namespace

const char* const AudioDevice::kServerLostText =
    "The audio device stopped: its audio server has gone away. Playback was stopped; press Play again once the "
    "server runs.";
const char* const AudioDevice::kServerLostWhileStoppedText =
    "The audio device closed: its audio server has gone away. Press Play once the server runs again.";

// Negative channel counts become 0. When the manager has no record for the index, the module is
// still built, with an empty device name and its device numbers left alone.
AudioDevice::AudioDevice(const std::string& typeId, int32_t deviceIndex, int32_t numIns, int32_t numOuts,
                         int32_t kind)
    : deviceIndex_(deviceIndex),
      kind_(kind),
      numIns_(numIns > 0 ? uint32_t(numIns) : 0),
      numOuts_(numOuts > 0 ? uint32_t(numOuts) : 0),
      use_(*this, playing_, &DeviceManager::acquireAudioDevice, &DeviceManager::releaseAudioDevice)
{
    declare(typeId, typeId).window(GUINone).flags(FlagOffline).pulledByDriver();
    setChannels(SignalSample, numOuts_, numIns_);
    DeviceManager* devices = DeviceManager::instance();
    std::string recordName;
    if (AudioDeviceRecord* record = devices->getAudioDevice(deviceIndex)) {
        inputDevice_ = record->inputDevice;
        outputDevice_ = record->outputDevice;
        recordName = record->displayName;
    }
    // Composed before setInstanceName() below renames the module, so log lines show the earlier
    // instance name with the device name in brackets.
    label_ = getInstanceName() + "(" + recordName + ")";
    Log::info("%s id:%d ins:%u outs:%u allocated!", label_.c_str(), deviceIndex, numIns_, numOuts_);
    declare(typeId, recordName);
    setInstanceName(recordName);
    setProperty("DeviceName", recordName);
    loads_.reserve(32);
    AudioDeviceSettings::shared().readSettings();
    // True only when both directions have channels and sit on different devices;
    // onDeviceSampleRateChanged() then acts on every second notification.
    differentDevices_ = numOuts_ != 0 && numIns_ != 0 && inputDevice_ != outputDevice_;
    overloadThreshold_ = devices->getOverloadThreshold();
    Log::info("%s ctor out", label_.c_str());
}

// Undoes the registrations that hold a pointer to this module. The idle listener goes first, so
// OnIdle() cannot run into the teardown. closeStream() is needed even after onStop(), which can
// leave a JACK client open.
AudioDevice::~AudioDevice()
{
    if (HostGUITimer* timer = idleListening_ ? HostGUITimer::existing() : nullptr)
        timer->removeGuiIdleListener(this);
    if (playing_.load(std::memory_order_acquire))
        onStop();
    closeStream();
    PAudioSetSampleRateCallback(nullptr, nullptr);
    DeviceManager* devices = DeviceManager::existing();
    use_.giveBackLeft(devices, instance_, deviceIndex_);
    if (devices) {
        // The record may already point to another module, so it is cleared only if it still names
        // this one.
        if (AudioDeviceRecord* record = devices->getAudioDevice(deviceIndex_))
            if (record->device == this)
                record->device = nullptr;
    }
    Log::info("%s is released", label_.c_str());
}

void AudioDevice::initialize()
{
    // A context that is not a NodletInstance leaves instance_ null; onPlay() then refuses to start
    // and the error reports go to the log alone.
    instance_ = dynamic_cast<NodletInstance*>(getContext());
    Log::info("%s::initialize in", label_.c_str());
    startSemaphore_ = std::make_unique<Semaphore>("AudioDevice", 0, 1);
    // The application's GUI timer runs with or without a main window.
    if (!idleListening_) {
        HostGUITimer::instance()->addGuiIdleListener(this);
        idleListening_ = true;
    }
    Log::info("%s::initialize out", label_.c_str());
}

void AudioDevice::acquire()
{
    // The last argument is true only with an instance that is not offline; a missing instance
    // counts the same as an offline one.
    use_.acquire(instance_, deviceIndex_, label_, instance_ && !instance_->isOffline());
}

void AudioDevice::release()
{
    use_.release(instance_, deviceIndex_, label_);
    // The JACK client outlives stops, not the claim.
    closeStream();
    // The rate callback was registered with this module as its argument, so it is withdrawn along
    // with the stream.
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

// Start and stop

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
    // The audio library may have been started anew since the module was
    // made (a lost server): its device numbers are the record's.
    if (AudioDeviceRecord* record = DeviceManager::instance()->getAudioDevice(deviceIndex_)) {
        inputDevice_ = record->inputDevice;
        outputDevice_ = record->outputDevice;
    }
    // Stays set until the start has succeeded or failed, so every way out from here on must clear
    // it. Meanwhile the rate callback neither counts notifications nor requests a DSP change, and
    // OnIdle() does not close a lost JACK client under the opening code.
    starting_.store(true, std::memory_order_release);
    Log::info("%s, has received Play command...", label_.c_str());
    PAudioSetSampleRateCallback(&AudioDevice::onDeviceSampleRateChanged, this);

    // Has to come before the DSP info is read below, because it may reset the instance to the
    // device's rate, and the stream is opened with that rate.
    applyRateSettings();
    firstCallback_.store(true, std::memory_order_release);
    crashed_.store(false, std::memory_order_release);
    busyReported_ = false;
    lossHandled_ = false;
    // Drains permits left from an earlier start; one left over would end the wait in startOpened()
    // before this stream runs.
    while (startSemaphore_->tryAcquire()) {
    }

    const DSPInfo* dsp = instance_->getDSPInfo();
    bool opened = false;
    const AudioDeviceRecord* record = DeviceManager::instance()->getAudioDevice(deviceIndex_);
    // A record marked ownJack, or one whose output belongs to JACK, gets the module's own client.
    // Input-only devices are kept out of this branch.
    if (record && (record->ownJack || DeviceManager::isJackDevice(record->outputDevice))
        && kind_ != AudioDeviceRecord::InputOnly) {
        if (!openOwnJack(*dsp)) {
            starting_.store(false, std::memory_order_release);
            return false;
        }
        opened = true;
    } else if (kind_ == AudioDeviceRecord::Duplex || kind_ == AudioDeviceRecord::OutputOnly) {
        if (!openLibraryStream(*dsp)) {
            starting_.store(false, std::memory_order_release);
            return false;
        }
        opened = true;
    } else if (kind_ == AudioDeviceRecord::InputOnly) {
        Log::error("NOT IMPLEMENTED");
    }

    return startOpened(*dsp, opened);
}

// Either the patch follows the device or the converter settings are handed on. With the device at
// 48000 Hz and the patch at 44100 Hz, the first branch resets the instance to 48000. A reported
// rate of 0 counts as unknown and changes nothing.
void AudioDevice::applyRateSettings()
{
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
}

bool AudioDevice::openLibraryStream(const DSPInfo& dsp)
{
    const double rate = double(dsp.intSampleRate);
    PaStreamParameters in{}, out{};
    if (kind_ == AudioDeviceRecord::Duplex) {
        Log::info("AudioDevice inputDevId: %d", inputDevice_);
        Log::info("AudioDevice outputDevId: %d", outputDevice_);
    } else {
        Log::info("AudioDevice outputDevId: %d", outputDevice_);
    }
    // A duplex device with no input channels is opened for output only, by passing a null input
    // description to Pa_OpenStream.
    const bool withInput = kind_ == AudioDeviceRecord::Duplex && numIns_ > 0;
    if (withInput) {
        in.device = inputDevice_;
        in.channelCount = int(numIns_);
        in.sampleFormat = paFloat32;
        // Pa_GetDeviceInfo returns null for a device number out of range; the latency falls back
        // to 0 and Pa_OpenStream is left to report the bad device.
        const PaDeviceInfo* info = Pa_GetDeviceInfo(inputDevice_);
        in.suggestedLatency = info ? info->defaultLowInputLatency : 0.0;
    }
    out.device = outputDevice_;
    out.channelCount = int(numOuts_);
    out.sampleFormat = paFloat32;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(outputDevice_);
    out.suggestedLatency = info ? info->defaultLowOutputLatency : 0.0;
    PaStream* stream = nullptr;
    const PaError error = Pa_OpenStream(&stream, withInput ? &in : nullptr, &out, rate, dsp.bufferSize,
                                        paDitherOff, &paCallback, this);
    if (error != paNoError) {
        reportPaError("Pa_OpenStream", error);
        return false;
    }
    // Stored only after a successful open, so a failed one leaves closeStream() nothing to close.
    stream_ = stream;
    if (withInput)
        PAudioStreamOpened(inputDevice_, true, rate);
    PAudioStreamOpened(outputDevice_, false, rate);
    return true;
}

// Starts what onPlay() opened and decides whether the device counts as playing. A start call that
// returns without error is not enough: playing_ is set only once startSemaphore_ is signalled
// within kStartTimeoutMs. On a timeout the stream is closed again and false is returned.
bool AudioDevice::startOpened(const DSPInfo& dsp, bool opened)
{
    Log::info("About to call Pa_StartStream");
    std::string jackError;
    if (jack_ && !jack_->start(dsp.bufferSize, jackError)) {
        reportStreamError(jackError);
        // Only a client without a server is closed here; after another failure it is kept, and the
        // next Play tries it again.
        if (jack_->lost())
            closeStream();
        starting_.store(false, std::memory_order_release);
        return false;
    }
    // A JACK client was already started above, so it counts as success; Pa_StartStream is called
    // just for a library stream.
    const PaError started = jack_ ? paNoError : opened ? Pa_StartStream(static_cast<PaStream*>(stream_)) : paBadStreamPtr;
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
    // Buffers per second: 48000 Hz with 480 frames per buffer gives 100.
    loadFactor_ = dsp.sampleRate / dsp.bufferSize;
    return playing;
}

// Leaves jack_ holding a client that runs at the patch's rate, or returns false after reporting
// why. A kept client is reused if its server still answers, is dropped if the server is gone, and
// is refused but not closed if the rates differ.
bool AudioDevice::openOwnJack(const DSPInfo& dsp)
{
    const std::string& clientName = DeviceManager::instance()->jackClientName();
    // A client kept from the last Play keeps its ports and connections; one
    // whose server went away (even while stopped) goes.
    if (jack_ && (jack_->lost() || JackStream::serverRate(clientName) == 0)) {
        Log::info("%s: its JACK client lost its server", label_.c_str());
        closeStream();
        if (DeviceManager* devices = DeviceManager::existing())
            devices->audioLibraryLost();
    }
    if (jack_) {
        if (jack_->sampleRate() == dsp.intSampleRate)
            return true;
        reportStreamError("the JACK server runs at " + std::to_string(jack_->sampleRate()) + " Hz, the patch at "
                          + std::to_string(dsp.intSampleRate) + " Hz");
        return false;
    }
    auto stream = std::make_unique<JackStream>();
    std::string error;
    const uint32_t ins = kind_ == AudioDeviceRecord::Duplex ? numIns_ : 0;
    // Captures nothing, so it can serve as a plain callback; the module arrives through the user
    // argument, as in paCallback.
    const auto callback = [](const float* input, float* output, unsigned long frames, void* user) {
        return static_cast<AudioDevice*>(user)->audioCallback(input, output, frames);
    };
    if (!stream->open(clientName, ins, numOuts_, dsp.bufferSize, callback, this, error)) {
        reportStreamError(error);
        return false;
    }
    // The server dictates the rate, and it is known only once the client is open. At 48000 Hz
    // against a patch at 44100 Hz the new client is closed again, and jack_ stays empty.
    if (stream->sampleRate() != dsp.intSampleRate) {
        reportStreamError("the JACK server runs at " + std::to_string(stream->sampleRate()) + " Hz, the patch at "
                          + std::to_string(dsp.intSampleRate) + " Hz");
        closeJack(std::move(stream));
        return false;
    }
    Log::info("%s plays through the JACK client %s", label_.c_str(), stream->clientName().c_str());
    jack_ = std::move(stream);
    return true;
}

// The log gets the text in any case; the user sees a message only when there is an instance to
// push the event to.
void AudioDevice::reportStreamError(const std::string& text)
{
    Log::error("%s: %s", label_.c_str(), text.c_str());
    if (!instance_)
        return;
    InstanceEvent event;
    event.setLongText(getName() + "\n" + text);
    instance_->pushEvent(InstanceEvent::ErrorMessage, &event);
}

// Takes ownership, so the caller has no client left whichever way the close ends. A close that
// does not return in time is treated as a lost audio library and passed on to the manager.
void AudioDevice::closeJack(std::unique_ptr<JackStream> stream)
{
    if (JackStream::close(std::move(stream)))
        return;
    Log::error("%s: the JACK client did not close within %u ms and was abandoned", label_.c_str(), kCloseTimeoutMs);
    if (DeviceManager* devices = DeviceManager::existing())
        devices->audioLibraryLost();
}

// Closes whichever backend is open and forgets it. Calling it again is harmless: jack_ is empty
// after the move and stream_ is cleared, so the second call returns at once.
void AudioDevice::closeStream()
{
    if (jack_) {
        closeJack(std::move(jack_));
        return;
    }
    if (!stream_)
        return;
    PaError error = paNoError;
    const bool closed = closeWithin(static_cast<PaStream*>(stream_), kCloseTimeoutMs, error);
    // Cleared before the result is looked at, because the handle must not be used again, whether
    // the stream closed or was abandoned to the helper thread.
    stream_ = nullptr;
    if (!closed) {
        Log::error("%s: the audio stream did not close within %u ms and was abandoned", label_.c_str(),
                   kCloseTimeoutMs);
        if (DeviceManager* devices = DeviceManager::existing())
            devices->audioLibraryLost();
        return;
    }
    if (error != paNoError)
        reportPaError("Pa_CloseStream", error);
}

// Tells whether the open backend is dead or has been silent for longer than stallMs. With nothing
// open the answer is false.
bool AudioDevice::streamLost(uint32_t stallMs) const
{
    if (jack_) {
        if (jack_->lost())
            return true;
    } else if (!stream_) {
        // Pa_IsStreamActive gives 1 for a running stream, 0 for a stopped one and a negative error
        // code, so anything but 1 counts as lost.
        return false;
    } else if (Pa_IsStreamActive(static_cast<PaStream*>(stream_)) != 1) {
        return true;
    }
    const uint64_t last = lastCallbackNs_.load(std::memory_order_relaxed);
    // A zero time means no callback has been recorded yet, which is not a stall. With stallMs at
    // 2000 the gap must exceed 2000000000 ns.
    return last != 0 && PHostTimeNanos() - last > uint64_t(stallMs) * 1000000u;
}

// Does two jobs on each idle tick: it looks after the JACK client's connections, playing or not,
// and it notices a dead stream during playback. For the second it only pushes events; the stream
// is not closed here.
void AudioDevice::OnIdle(double)
{
    if (jack_) {
        jack_->connectAppeared();
        jack_->rememberConnections();
        // The library's client went with the same server, stopped or not:
        // it must not be asked to end.
        DeviceManager* devices = jack_->lost() ? DeviceManager::existing() : nullptr;
        if (devices && !devices->isJackLost())
            devices->audioLibraryLost();
        // Stopped, the client goes at once (the next Play opens a new one);
        // playing, Stop closes it.
        if (jack_->lost() && !playing_.load(std::memory_order_acquire)
            && !starting_.load(std::memory_order_acquire)) {
            closeLostWhileStopped();
            return;
        }
    }
    // lossHandled_ limits the stop request and the message to one per Play; onPlay() clears it.
    if (lossHandled_ || !playing_.load(std::memory_order_acquire) || !instance_ || !streamLost(kStallMs))
        return;
    lossHandled_ = true;
    // Remembered for onStop(), which must treat the stream as lost even if its own check, with a
    // different time limit, would say otherwise.
    lostStream_ = true;
    Log::error("%s: the audio server stopped answering, stopping playback", label_.c_str());
    InstanceEvent stop;
    instance_->pushEvent(InstanceEvent::Stop, &stop);
    InstanceEvent message;
    message.setLongText(kServerLostText);
    instance_->pushEvent(InstanceEvent::ErrorMessage, &message);
}

// Closing empties jack_, so the next idle tick does not come back here and the message appears
// once.
void AudioDevice::closeLostWhileStopped()
{
    Log::error("%s: the audio server stopped answering, closing its JACK client", label_.c_str());
    closeStream();
    if (!instance_)
        return;
    InstanceEvent message;
    message.setLongText(kServerLostWhileStoppedText);
    instance_->pushEvent(InstanceEvent::ErrorMessage, &message);
}

// Ends playback in one of two ways. A JACK client whose server answers is only stopped and stays
// open; a PortAudio stream, or any lost backend, is closed. Without a preceding successful
// onPlay() it logs an error and returns false.
bool AudioDevice::onStop()
{
    if (!playing_.load(std::memory_order_acquire)) {
        Log::error("%s::onStop() Logic error", label_.c_str());
        return false;
    }
    // Evaluated before anything is stopped, since stopping or closing would make a healthy stream
    // look lost.
    const bool lost = lostStream_ || streamLost(kStopStallMs);
    lostStream_ = false;
    if (jack_ && !lost) {
        // The client stays, silent: its ports keep their names and
        // connections for the next Play.
        jack_->stop();
        Log::info("%s has Stopped!", label_.c_str());
    } else if (stream_ || jack_) {
        closeStream();
        Log::info("%s has Stopped!", label_.c_str());
    } else {
        Log::error("%s::onStop() no _stream??", label_.c_str());
    }
    playing_.store(false, std::memory_order_release);
    // The manager is looked up only after a loss; an ordinary stop leaves the audio library as it
    // is.
    if (DeviceManager* devices = lost ? DeviceManager::existing() : nullptr) {
        Log::info("%s: its audio server is gone", label_.c_str());
        devices->audioLibraryLost();
    }
    return true;
}

// Errors

void AudioDevice::reportPaError(const char* operation, int error)
{
    const char* text = Pa_GetErrorText(error);
    Log::info("%s", kDashes);
    Log::error("%s", label_.c_str());
    Log::error("%s: Error number: %d message: %s", operation, error, text);
    Log::info("%s", kDashes);
    // A refused rate reads "Portaudio error (Pa_OpenStream : -9997): Invalid sample rate", below a
    // line with the module's name.
    std::string message = getName() + "\nPortaudio error (" + operation + " : " + std::to_string(error)
                        + "): " + text;
    // PortAudio keeps details of the host's own error only for this code, so they are not asked
    // for with other errors.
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

// Joins text and detail in a fixed buffer and cuts off what does not fit: 200 characters of text
// leave room for 55 of detail. Either pointer may be null and then adds nothing.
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
    // The buffer has no terminating zero, so the length n has to go with it.
    event.setText(std::string_view(line, n));
    instance_->pushEvent(InstanceEvent::ErrorLine, &event);
}

// Rate notifications

namespace {
// Atomic because setRateAnnouncer() may run on a different thread from the rate callback that
// reads it; null means nobody is told.
std::atomic<AudioDevice::RateAnnouncer> rateAnnouncer{nullptr};
}

void AudioDevice::setRateAnnouncer(RateAnnouncer announcer)
{
    rateAnnouncer.store(announcer, std::memory_order_release);
}

AudioDevice::RateAnnouncer AudioDevice::installedRateAnnouncer()
{
    return rateAnnouncer.load(std::memory_order_acquire);
}

// Reacts to a new device rate. If the patch follows the device, a DSP change is requested and the
// rate announced; otherwise it is announced only. A rate equal to the patch's does neither, and
// nor does one arriving during a start in the first mode.
void AudioDevice::onDeviceSampleRateChanged(int32_t rate, void* module)
{
    auto* self = static_cast<AudioDevice*>(module);
    if (!self || !self->instance_)
        return;
    const bool starting = self->starting_.load(std::memory_order_acquire);
    // Notifications during a start are read past without being counted, so those the start itself
    // causes do not upset the pairing below.
    int32_t count = self->rateNotifications_.load(std::memory_order_relaxed);
    if (!starting)
        count = self->rateNotifications_.fetch_add(1, std::memory_order_relaxed) + 1;
    // With separate input and output devices the first notification (count 1) requests nothing and
    // the second (count 2) requests the change, so a pair leads to one restart. Otherwise each one
    // may act.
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
    // Starts the next pair at 0. The count includes notifications whose rate equals the patch's,
    // so the reset stands outside the rate checks.
    if (self->differentDevices_ && count == 2)
        self->rateNotifications_.store(0, std::memory_order_relaxed);
}

} // namespace tarvik
