#include "devices/slave/SlaveDevice.h"

#include "engine/NodletRunState.h"

#include "devices/manager/DeviceManager.h"
#include "devices/manager/SlaveDeviceRecord.h"
#include "devices/slave/SlaveLinkIO.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/DSPInfo.h"
#include "model/module/NodletStepClaim.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/folders/Folders.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/link/LinkFiles.h"
#include "platform/link/trv_ah_server.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/threads/Semaphore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

namespace tarvik {

namespace {

// GUI thread (the start-up and the idle passes), under staticsLock.
link::FileStamp& lastParamsStamp()
{
    static link::FileStamp stamp;
    return stamp;
}

std::mutex& staticsLock()
{
    static std::mutex m;
    return m;
}

SlaveDevice::Waiter& waiter()
{
    static SlaveDevice::Waiter w;
    return w;
}

std::string& linkFolder()
{
    static std::string folder;
    return folder;
}

std::string folderForLink()
{
    std::lock_guard<std::mutex> guard(staticsLock());
    return linkFolder().empty() ? getNodletTempDir() : linkFolder();
}

// Without a wait dialog: polls the flag for at most 10 s.
bool pollStarted(const std::atomic<bool>& started)
{
    for (int i = 0; i < 1000 && !started.load(std::memory_order_acquire); ++i)
        PmilliSleep(10);
    return started.load(std::memory_order_acquire);
}

} // namespace

void SlaveDevice::setWaiter(Waiter w)
{
    std::lock_guard<std::mutex> guard(staticsLock());
    waiter() = std::move(w);
}

bool SlaveDevice::hasWaiter()
{
    std::lock_guard<std::mutex> guard(staticsLock());
    return bool(waiter());
}

void SlaveDevice::setParamsFileStamp(const link::FileStamp& stamp)
{
    std::lock_guard<std::mutex> guard(staticsLock());
    lastParamsStamp() = stamp;
}

link::FileStamp SlaveDevice::paramsFileStamp()
{
    std::lock_guard<std::mutex> guard(staticsLock());
    return lastParamsStamp();
}

void SlaveDevice::setLinkFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(staticsLock());
    linkFolder() = folder;
}

Nodlet* SlaveDevice::make(const std::string& typeId, int32_t index, const SlaveDeviceRecord& record)
{
    return new SlaveDevice(typeId, index, record.kind, record.ins, record.outs, record.uniqueName);
}

SlaveDevice::SlaveDevice(const std::string& typeId, int32_t deviceIndex, int32_t kind, int32_t numIns,
                         int32_t numOuts, const std::string& uniqueName)
    : deviceIndex_(deviceIndex),
      kind_(kind),
      numIns_(numIns > 0 ? numIns : 0),
      uniqueName_(uniqueName),
      use_(*this, playing_, &DeviceManager::acquireSlaveDevice, &DeviceManager::releaseSlaveDevice)
{
    declare(typeId, typeId)
        .window(GUINone)
        .flags((getFlags() | FlagSyncSource) & ~(FlagModeAndFades | FlagRandomize | FlagPresets))
        .pulledByDriver();
    // Each request reads the cables into the device, enabled or not: the
    // patch's walk gathers them either way.
    NodletRunState::of(*this).readsWhileDisabled = true;
    readConfigIntValue(setting::ReWireDevice_ReWireChannels, numOuts_);
    if (numOuts_ < 0)
        numOuts_ = 0;
    if (kind_ == 2 && uniqueName_ == "ReWire") {
        readConfigIntValue(setting::ReWireDevice_ReWireMIDIPorts, midiPorts_);
        // Each port is one MIDI list of up to 1353 events a block.
        midiPorts_ = midiPorts_ < 0 ? 0 : midiPorts_ > 64 ? 64 : midiPorts_;
    }
    setChannels(SignalSample, uint32_t(numOuts_), uint32_t(numIns_));
    setChannels(SignalMIDI, uint32_t(midiPorts_), uint32_t(midiPorts_));
    Log::info("SlaveDevice: %s id:%d master:1 ins:%d outs:%d allocated!", typeId.c_str(), deviceIndex, numIns,
              numOuts);
    Log::info("sizeof shared:%d", 262144);
    Log::info("mixed mode");
    loads_.reserve(32);
    if (DeviceManager* devices = DeviceManager::existing())
        overloadThreshold_ = devices->getOverloadThreshold();
}

SlaveDevice::~SlaveDevice()
{
    Log::info("SlaveDevice::~SlaveDevice() in");
    NodletContext* context = getContext();
    if (context)
        context->removeNonGuiIdleListener(this);
    if (playing_.load(std::memory_order_acquire))
        onStop();
    if (server_) {
        link::trv_ah_server_destroy(server_);
        server_ = nullptr;
    }
    if (context)
        if (SyncSourceManager* sources = context->getSyncSourceManager())
            sources->removeSource(this);
    DeviceManager* devices = DeviceManager::existing();
    use_.giveBackLeft(devices, instance_, deviceIndex_);
    if (devices) {
        if (SlaveDeviceRecord* record = devices->getSlaveDevice(deviceIndex_))
            if (record->dev == this)
                record->dev = nullptr;
    }
    Log::info("SlaveDevice::~SlaveDevice() out");
}

void SlaveDevice::reserveMidiRoom()
{
    // The host's events of one block never need more room than this.
    for (auto& list : midiPorts().outputs())
        list.reserve(link::kMaxMidiEvents);
    // The patch's block walk merges the cables into the inputs.
    for (auto& list : midiPorts().inputs())
        list.reserve(4 * size_t(link::kMaxMidiEvents));
    gathered_.reserve(4 * size_t(link::kMaxMidiEvents));
    clientMidi_.resize(midiPorts().outputs().size());
    for (auto& list : clientMidi_)
        list.reserve(link::kMaxMidiEvents);
    sounding_.resize(size_t(midiPorts_));
}

void SlaveDevice::initialize()
{
    instance_ = dynamic_cast<NodletInstance*>(getContext());
    if (getDSPInfo())
        blocksPerSecond_ = dsp().sampleRate / dsp().bufferSize;
    reserveMidiRoom();
    clearChannelTable();
    if (NodletContext* context = getContext()) {
        if (SyncSourceManager* sources = context->getSyncSourceManager())
            sources->addSource(this);
        context->addNonGuiIdleListener(this);
    }
    stopped_ = std::make_unique<Semaphore>("SlaveDevice", 0, 1);
    mixBuffer_.assign(getDSPInfo() ? dsp().bufferSize : 0, Sample(0));
}

void SlaveDevice::dspInfoChanged()
{
    if (getDSPInfo()) {
        blocksPerSecond_ = dsp().sampleRate / dsp().bufferSize;
        mixBuffer_.assign(dsp().bufferSize, Sample(0));
    }
    reserveMidiRoom();
    clearChannelTable();
}

void SlaveDevice::clearChannelTable()
{
    for (float*& channel : channelTable_)
        channel = nullptr;
}

void SlaveDevice::acquire()
{
    use_.acquire(instance_, deviceIndex_, "SlaveDevice: " + getTypeId(), true);
}

void SlaveDevice::release()
{
    use_.release(instance_, deviceIndex_, "SlaveDevice: " + getTypeId());
}

// Start and stop

void SlaveDevice::postMessage(const std::string& text)
{
    if (!instance_)
        return;
    InstanceEvent event;
    event.setLongText(text);
    instance_->pushEvent(InstanceEvent::ErrorMessage, &event);
}

bool SlaveDevice::onPlay()
{
    busy_ = true;
    waitCancelled_ = false;
    lossSeen_ = false;
    attachResult_ = 0;
    const bool running = startServing();
    serving_ = running;
    busy_ = false;
    return running;
}

bool SlaveDevice::startServing()
{
    if (serverRunning_.load(std::memory_order_acquire)) {
        Log::error("SlaveDevice: onPlay and SERVER RUNNING???? &&&&&&&&&&&&&&&&&&&&&&&&&&&&");
        return false;
    }
    Log::info("SlaveDevice: %s, has received Play command...", getTypeId().c_str());
    resetRequested_.store(false, std::memory_order_release);
    firstCallback_.store(true, std::memory_order_release);
    loadAverage_ = 0.0;
    busyReported_ = false;
    const int32_t frames = getDSPInfo() ? int32_t(dsp().bufferSize) : 0;
    channelsFit_ = numOuts_ >= 1 && numIns_ <= link::kMaxAudioChannels && link::audioAreaFits(numOuts_, frames);
    if (!channelsFit_) {
        // No channel table: nothing is written outside the shared block.
        Log::error("SlaveDevice: %d channels of %d frames do not fit the link", numOuts_, frames);
        postMessage("Unable to send audio to " + uniqueName_ + ": at most " +
                    std::to_string(link::kMaxAudioChannels) + " channels of at most " +
                    std::to_string(link::kMaxBlockFrames) + " frames can be sent (" + std::to_string(numOuts_) +
                    " channels of " + std::to_string(frames) + " frames)");
    }

    Log::info("SlaveDevice::onPlay() creating server port");
    if (server_)
        link::trv_ah_server_destroy(server_);
    const std::string folder = folderForLink();
    server_ = link::trv_ah_server_create(folder);
    if (!server_) {
        Log::error("SlaveDevice::onPlay() failure!!!!");
        return false;
    }
    while (stopped_ && stopped_->tryAcquire()) {
    }

    const std::string pidPath = link::linkFilePath(folder, link::kPidFileName);
    int64_t pid = 0;
    if (!link::readPidFile(pidPath, pid)) {
        postMessage("Master Not found!\nUnable to load " + pidPath);
    } else {
        Log::info(" found pid:%lld", static_cast<long long>(pid));
    }

    attachResult_ = link::trv_ah_server_attach(server_, int32_t(pid));
    if (attachResult_ != 0) {
        Log::error("SlaveDevice::onPlay() failure!!!!");
        return false;
    }
    link::trv_ah_server_register(server_, &SlaveDevice::innerCallback, &SlaveDevice::clientDead, this);

    Log::info("SlaveDevice::onPlay() waiting on stream start");
    PmilliSleep(kFirstRequestWaitMs);
    if (!serverRunning_.load(std::memory_order_acquire)) {
        Waiter wait;
        {
            std::lock_guard<std::mutex> guard(staticsLock());
            wait = waiter();
        }
        const std::string message = "Waiting for " + uniqueName_ + " master application to start audio processing...";
        const bool started = wait ? wait("Nodlet Slave Device", message, serverRunning_) : pollStarted(serverRunning_);
        if (!started && !serverRunning_.load(std::memory_order_acquire)) {
            Log::info("onPlay() waitDialog cancel hit!");
            waitCancelled_ = true;
            killServer();
        }
        Log::info("onPlay() waitdone _serverRunning:%d", serverRunning_.load() ? 1 : 0);
    }
    const bool running = serverRunning_.load(std::memory_order_acquire);
    playing_.store(running, std::memory_order_release);
    return running;
}

bool SlaveDevice::onStop()
{
    serving_ = false;
    busy_ = true;
    const bool stopped = stopServing();
    busy_ = false;
    return stopped;
}

bool SlaveDevice::stopServing()
{
    if (!playing_.load(std::memory_order_acquire)) {
        Log::error("SlaveDevice::onStop() and !_playing????");
        return false;
    }
    const int32_t frames = getDSPInfo() ? int32_t(dsp().bufferSize) : 0;
    if (server_ && server_->shmAddress) {
        // Under the server's mutex: a request may be running.
        pthread_mutex_lock(&server_->mutex);
        for (float* channel : channelTable_)
            if (channel)
                std::memset(channel, 0, sizeof(float) * size_t(frames));
        pthread_mutex_unlock(&server_->mutex);
    }
    if (!killServer())
        return false;
    Log::info("SlaveDevice: %s has Stopped!", getTypeId().c_str());
    playing_.store(false, std::memory_order_release);
    return true;
}

bool SlaveDevice::killServer()
{
    Log::info("SlaveDevice::killServer() destroying server port");
    const bool attached = server_ && server_->clientPid.load() != 0;
    link::trv_ah_server_destroy(server_);
    server_ = nullptr;
    Log::info("SlaveDevice::killServer() waiting on server death");
    // A link whose client already went away has posted its end: the wait
    // takes that post. One that never attached has nothing to wait for.
    if (!attached && !serverRunning_.load(std::memory_order_acquire)) {
        while (stopped_ && stopped_->tryAcquire()) {
        }
        Log::info("SlaveDevice::killServer() stream stopped!");
        return true;
    }
    if (stopped_ && stopped_->timedAcquire(kStopTimeoutMs)) {
        Log::info("SlaveDevice::killServer() stream stopped!");
        return true;
    }
    Log::error("stopReq TIMEOUT!!");
    postMessage("Timed out waiting for " + uniqueName_ + " master application!\nTry stopping processing a bit later");
    return false;
}

void SlaveDevice::clientDead(void* module)
{
    auto* self = static_cast<SlaveDevice*>(module);
    Log::info("SlaveDevice::client_dead");
    self->clearChannelTable();
    self->serverRunning_.store(false, std::memory_order_release);
    if (self->stopped_)
        self->stopped_->release();
}

// Idle

void SlaveDevice::idle()
{
    // An idle pass inside a start or stop (the wait dialog's own events)
    // leaves the link to it.
    if (busy_)
        return;
    link::FileStamp stamp;
    const bool present = link::fileStamp(link::linkFilePath(folderForLink(), link::kParamsFileName), stamp);
    if (present && stamp != paramsFileStamp()) {
        Log::info("SlaveDevice::idle params file changed!!*******************");
        paramsChanged_ = true;
        setParamsFileStamp(stamp);
    }
    // The link ended under a serving device (the device went away or gave
    // up on a request) while the params file says the device is there; not
    // while the device serves another application (each try would cost it
    // a block), which only a new params file ends.
    const bool lost = serving_ && attachResult_ != link::kAttachRefused && present
                   && !serverRunning_.load(std::memory_order_acquire);
    // A device that sets up its link again writes a new params file at
    // once: the first try waits a second for it, so as not to attach to
    // the new link before the file says what it wants.
    if (lost && !lossSeen_) {
        lossSeen_ = true;
        nextAttachNanos_ = PHostTimeNanos() + kAttachRetryNanos;
    }
    if (!paramsChanged_ && (!lost || PHostTimeNanos() < nextAttachNanos_))
        return;
    if (paramsChanged_)
        Log::info("SlaveDevice::idle reset detected!");
    else
        Log::error("SlaveDevice: the link to %s ended, attaching again", uniqueName_.c_str());
    paramsChanged_ = false;
    if (!serving_)
        return;
    if (playing_.load(std::memory_order_acquire))
        onStop();
    if (onPlay()) {
        Log::info("SlaveDevice::idle reset done!");
        return;
    }
    // A wait the user cancelled ends serving; a failed attach is tried again.
    serving_ = !waitCancelled_;
    nextAttachNanos_ = PHostTimeNanos() + kAttachRetryNanos;
    if (serving_ && attachResult_ == link::kAttachRefused)
        Log::error("SlaveDevice: %s serves another application, attaching again at its next params file",
                   uniqueName_.c_str());
    else if (serving_)
        Log::error("SlaveDevice: attaching to %s failed, trying again in a second", uniqueName_.c_str());
}

// Requests (server thread)

void SlaveDevice::postLine(const char* text, const char* detail)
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

void SlaveDevice::innerCallback(void* sharedInfo, void* module)
{
    static_cast<SlaveDevice*>(module)->request(static_cast<link::SlaveSharedInfo*>(sharedInfo));
}

void SlaveDevice::firstRequest(link::SlaveSharedInfo* info)
{
    std::srand(unsigned(std::time(nullptr)));
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing()) {
        pool->copyAudioThreadPolicy();
        if (getDSPInfo())
            pool->prepare(dsp().framesPerBlock, dsp().sampleRate, double(dsp().bufferSize));
    }
    block_ = reinterpret_cast<uint8_t*>(info) - link::kSharedInfoOffset;
    if (channelsFit_ && getDSPInfo())
        for (int32_t c = 0; c < numOuts_; ++c)
            channelTable_[c] = link::audioChannel(block_, c, int32_t(dsp().bufferSize));
    firstCallback_.store(false, std::memory_order_release);
}

void SlaveDevice::request(link::SlaveSharedInfo* info)
{
    if (firstCallback_.load(std::memory_order_acquire))
        firstRequest(info);
    serverRunning_.store(true, std::memory_order_release);
    if (!playing_.load(std::memory_order_acquire) || resetRequested_.load(std::memory_order_acquire))
        return;
    NodletInstance* instance = instance_;
    DeviceManager* devices = DeviceManager::existing();
    if (!instance || !devices || !getDSPInfo())
        return;

    const int32_t clientFrames = info->client.buffSizeClient;
    const int32_t clientRate = info->client.sampleRateClient;
    if (clientFrames != int32_t(dsp().bufferSize) || clientRate != int32_t(dsp().intSampleRate)) {
        char line[160];
        std::snprintf(line, sizeof line, "dsp mismatch!! client: %d,%d nodlet: %u,%u", clientFrames, clientRate,
                      dsp().bufferSize, dsp().intSampleRate);
        postLine(line);
        // Only settings the patch can run: anything else stays refused.
        if (clientFrames >= 1 && clientRate >= 1) {
            InstanceEvent event;
            NodletInstance::setEventInt(event, 0, clientRate);
            NodletInstance::setEventInt(event, 1, clientFrames);
            instance->pushEvent(InstanceEvent::DSPChange, &event);
        }
        resetRequested_.store(true, std::memory_order_release);
        return;
    }
    if (!devices->isPlaying(instance, false)) {
        postLine("slave innerCallback after stop!!!");
        return;
    }

    // The host's transport for this block; a record that makes no sense is
    // replaced by a stopped one.
    SyncInfo& sync = getSourceSyncInfo();
    std::memcpy(static_cast<void*>(&sync), info->client.syncInfo, sizeof sync);
    if (sync.valid() != SyncInfo::Ok) {
        sync.init();
        sync.sampleRate = dsp().sampleRate;
        sync.blockFrames = int16_t(dsp().bufferSize);
    }

    const uint64_t t0 = PHostTimeNanos();
    info_ = info;
    static constexpr BlockLines kLines{
        "Slave _inst->GraphTryLock() FAILED!! BIG graph operation taking place",
        "std::exception in audio thread setting crashed flag: ",
        "std::exception in slave audio thread:",
        "unknown exception in audio thread setting crashed flag",
        "Unknown exception in slave audio thread!!!",
    };
    const bool completed = runReportingBlock(*instance, this, kLines, resetRequested_, busyReported_, busyBlocks_,
                                             [this](const char* text, const char* detail) { postLine(text, detail); });
    info_ = nullptr;
    if (!completed) {
        // A held block is the silence that the block before faded down to
        // (fadeOutput), not that block again; a busy graph keeps the
        // previous block's output.
        if (instance->blocksHeld())
            silenceChannels();
        return;
    }

    const double load = double(PHostTimeNanos() - t0) * 1e-9 * blocksPerSecond_;
    bool overloaded = load >= overloadThreshold_;
    loadAverage_ = 0.95 * loadAverage_ + 0.049999 * load;
    loads_.clear();
    loads_.push_back(float(loadAverage_));
    if (DSPWorkerThreadPool::appendExistingLoads(loads_))
        overloaded = true;
    if (overloaded)
        devices->setOverloadFlag(instance);
    devices->storeWorkerLoads(instance, loads_);
}

// A step of an edit that changes a cable into or out of the device runs
// beside its blocks with the device fenced (NodletInstance::endFenceable):
// the walk leaves it and its readers as they stand, and so does its block
// path meanwhile. The patch reads none of the host's MIDI then; the
// device's channels to the host are silent, not the block before again,
// which a step of many blocks would repeat as a tone at the block rate
// (an audio device left for a step is silent too), and it sends the host
// no MIDI: what the patch plays into it in those blocks is lost. No note
// is left hanging: the host's note-offs of those requests reach the patch
// in the first block after, with those of the last block before (a reader
// may have missed them, should the fence have risen while that block ran),
// and the host is sent a note-off for every note the device had sent it
// on. A second note-off for a note that is off is harmless.
void SlaveDevice::blockInput(uint64_t stamp)
{
    // The host's MIDI is this block's output, marked done before any worker
    // wakes, so readers take it as it is.
    if (!claimStep(*this, stamp))
        return;
    const bool left = NodletRunState::fencedNow(*this);
    if (left || hostMidiLeft_)
        readClientMidiBesideStep(left);
    else
        SlaveLinkIO::readClientMidi(info_->client, midiPorts().outputs().data(), midiPorts().outputs().size(),
                                    getDSPInfo() ? int32_t(dsp().bufferSize) : 0);
    hostMidiLeft_ = left;
    for (size_t i = 0; i < midiPorts().extra().outActivity.size() && i < midiPorts().outputs().size(); ++i)
        if (isMonitoring())
            midiPorts().extra().outActivity[i].mark(midiPorts().out(i));
    finishStep(*this, stamp);
}

void SlaveDevice::readClientMidiBesideStep(bool left)
{
    // The lists keep the note-offs handed out last (on the first sample),
    // then take the request's note-offs (left) or all its events (the
    // first block after), as far as their room goes.
    SlaveLinkIO::readClientMidi(info_->client, clientMidi_.data(), clientMidi_.size(),
                                getDSPInfo() ? int32_t(dsp().bufferSize) : 0);
    for (size_t p = 0; p < clientMidi_.size() && p < midiPorts().outputs().size(); ++p) {
        std::vector<MIDIEvent>& out = midiPorts().out(p);
        keepNoteOffs(out);
        for (const MIDIEvent& e : clientMidi_[p])
            if ((!left || isNoteOff(e.status, e.data2)) && out.size() < out.capacity())
                out.push_back(e);
    }
}

void SlaveDevice::sendOwedNoteOffs(int32_t p)
{
    gathered_.clear();
    sounding_[size_t(p)].release([this](uint8_t status, uint8_t note) {
        if (gathered_.size() < gathered_.capacity())
            gathered_.push_back(MIDIEvent{status, note, 0, 0, 0});
    });
    SlaveLinkIO::appendServerMidi(info_->server, gathered_.data(), gathered_.size(), uint8_t(p));
}

void SlaveDevice::fadeOutput(bool in)
{
    const uint32_t frames = getDSPInfo() ? dsp().bufferSize : 0;
    for (int32_t c = 0; c < numOuts_ && c < link::kMaxAudioChannels; ++c)
        fadeFrames(channelTable_[c], frames, 1, in);
}

void SlaveDevice::silenceChannels()
{
    const uint32_t frames = getDSPInfo() ? dsp().bufferSize : 0;
    for (int32_t c = 0; c < numOuts_ && c < link::kMaxAudioChannels; ++c)
        if (float* out = channelTable_[c])
            std::fill(out, out + frames, 0.0f);
}

void SlaveDevice::blockOutput(uint64_t stamp)
{
    link::SlaveServerHalf& server = info_->server;
    if (endLeftForStep(*this, stamp)) {
        silenceChannels();
        server.midiStreamOutNumEvents = 0;
        sendingLeft_ = true;
        return;
    }
    const uint32_t frames = dsp().bufferSize;
    // The patch's block walk has summed the inputs already, cable by cable
    // as the loop below does.
    const bool gathered = NodletRunState::inputsGathered(*this, stamp);
    for (int32_t c = 0; c < numOuts_; ++c) {
        std::fill(mixBuffer_.begin(), mixBuffer_.end(), Sample(0));
        if (gathered && size_t(c) < samplePorts().inputs().size()) {
            const Sample* summed = samplePorts().in(size_t(c));
            for (uint32_t i = 0; i < frames && i < mixBuffer_.size(); ++i)
                mixBuffer_[i] += summed[i];
        }
        for (InputConnection* cable : getInputConnections()) {
            if (gathered)
                break;
            if (cable->listenerInput->type != SignalSample || cable->listenerInput->indexInType != c)
                continue;
            Sample* samples = nullptr;
            cable->producer->getSampleOutput(*cable->producerOutput, stamp, samples);
            if (!samples)
                continue;
            for (uint32_t i = 0; i < frames && i < mixBuffer_.size(); ++i)
                mixBuffer_[i] += samples[i];
        }
        // Channels beyond the table are pulled (the patch runs) but not sent.
        float* out = c < link::kMaxAudioChannels ? channelTable_[c] : nullptr;
        if (out)
            for (uint32_t i = 0; i < frames && i < mixBuffer_.size(); ++i)
                out[i] = float(mixBuffer_[i]);
    }

    server.midiStreamOutNumEvents = 0;
    for (int32_t p = 0; p < midiPorts_; ++p) {
        if (sendingLeft_)
            sendOwedNoteOffs(p);
        // Merged and sorted by the walk too, when it ran (disabled or not).
        // Otherwise (no schedule has the device yet) each cable is read as
        // the audio ones are: a producer run here sees all its inputs,
        // discrete ones included.
        const bool walked = gathered && size_t(p) < midiPorts().inputs().size();
        gathered_.clear();
        for (InputConnection* cable : getInputConnections()) {
            if (walked)
                break;
            if (cable->listenerInput->type != SignalMIDI || cable->listenerInput->indexInType != p)
                continue;
            NodletRunState::of(*cable->producer).getMIDIOutput(*cable->producerOutput, stamp, gathered_);
        }
        if (!walked)
            SlaveLinkIO::sortByOffset(gathered_);
        const std::vector<MIDIEvent>& events = walked ? midiPorts().in(size_t(p)) : gathered_;
        if (isMonitoring() && size_t(p) < midiPorts().extra().inActivity.size())
            midiPorts().extra().inActivity[size_t(p)].mark(events);
        for (const MIDIEvent& e : events)
            sounding_[size_t(p)].sent(e.status, e.data1, e.data2);
        SlaveLinkIO::appendServerMidi(server, events.data(), events.size(), uint8_t(p));
    }
    sendingLeft_ = false;
}

} // namespace tarvik
