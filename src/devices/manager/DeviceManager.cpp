/*
 * Decides what drives each patch instance (audio device, slave device or timer) and brackets its
 * processing blocks. The state of an instance lives in a PlayStopRecord, owned by instances_ and
 * also reachable through driven_. playStop and setOffline change the driver while holding the
 * record's psr lock. For a block, beginBlock comes first, then endBlock, or abandonBlock when the
 * pull failed; processCount is the stamp that ties these calls together. Block stamps, loads and
 * the overload flag pass through atomics in the record without taking psr.
 */
#include "devices/manager/DeviceManager.h"

#include "devices/manager/DeviceManagerOperation.h"
#include "devices/manager/DrivingDevice.h"
#include "devices/manager/MixerAudioSettings.h"
#include "devices/timers/OfflineTimer.h"
#include "devices/timers/SysTimer.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GroupAccess.h"
#include "engine/walk/BlockRunner.h"
#include "engine/NodletInstance.h"
#include "engine/services/PatchDocument.h"
#include "model/dsp/ProcessorFeatures.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/UnknownNodlet.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"

#include <cinttypes>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tarvik {

namespace {

// Two bits of the SSE control register: 0x8000 flushes denormal results to zero, 0x0040 treats
// denormal inputs as zero.
constexpr uint32_t kFlushDenormalBits = 0x8040;

bool switchesControlWord()
{
#if defined(__SSE2__)
    return ProcessorFeatures::current().hasSSE2;
#else
    return false;
#endif
}

uint32_t readControlWord()
{
#if defined(__SSE2__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

void writeControlWord(uint32_t word)
{
#if defined(__SSE2__)
    _mm_setcsr(word);
#else
    (void)word;
#endif
}

} // namespace

DeviceManager::DeviceManager()
{
    int32_t percent = 100;
    // percent keeps its 100 unless the setting replaces it, which makes the threshold 1.0; a
    // setting of 80 gives 0.8.
    readConfigIntValue("DSP.cpuOverloadWarning", percent);
    Log::info("CPU Overload Warning at %d", percent);
    overloadThreshold_ = percent * 0.01;
    DeviceControl::install(this);
}

DeviceManager::~DeviceManager()
{
    close();
    // Withdraws its own registration only; a manager installed since then stays in place.
    if (DeviceControl::installed() == this)
        DeviceControl::install(nullptr);
}

// A null instance is logged with the operation's code, while one that is not registered gives null
// without a log line here, so callers must test the result.
PlayStopRecord* DeviceManager::record(NodletInstance* instance, int operation) const
{
    if (!instance) {
        Log::error("DeviceManager ASSERT failed %d", operation);
        return nullptr;
    }
    return lookup(instance);
}

// driven_ is tried first and instances_ decides. The const_cast only matches the map's key type;
// the instance is not modified.
PlayStopRecord* DeviceManager::lookup(const NodletInstance* instance) const
{
    if (PlayStopRecord* r = driven_.find(instance))
        return r;
    // Past the table's slots (or no such instance): the map.
    auto it = instances_.find(const_cast<NodletInstance*>(instance));
    return it == instances_.end() ? nullptr : it->second.get();
}

// Instances

void DeviceManager::registerInstance(NodletInstance* instance)
{
    if (!instance) {
        Log::error("DeviceManager ASSERT failed %d", OpRegister);
        return;
    }
    auto r = std::make_unique<PlayStopRecord>(instance);
    r->timer = new SysTimer();
    r->audioIndex = 0;
    r->slaveIndex = 0;
    r->syncScratch.reserve(64);
    auto it = instances_.find(instance);
    if (it != instances_.end()) {
        // Replaced: its timer goes first.
        if (Timer* old = it->second->timer) {
            old->stop();
            old->destroy();
        }
        // The table must get the new record before the assignment below destroys the old one, or a
        // lookup could meet a dangling pointer.
        driven_.put(instance, r.get());
        it->second = std::move(r);
    } else {
        PlayStopRecord* record = r.get();
        instances_.emplace(instance, std::move(r));
        driven_.put(instance, record);
    }
    firstInstance_.store(instances_.empty() ? nullptr : instances_.begin()->first, std::memory_order_release);
}

void DeviceManager::unregisterInstance(NodletInstance* instance)
{
    PlayStopRecord* r = record(instance, OpUnregister);
    if (!r)
        return;
    if (Timer* timer = r->timer) {
        if (timer->isRunning())
            timer->stop();
        timer->destroy();
        r->timer = nullptr;
    }
    // Taken out of the table before the map frees the record it points to.
    driven_.remove(instance);
    instances_.erase(instance);
    firstInstance_.store(instances_.empty() ? nullptr : instances_.begin()->first, std::memory_order_release);
}

NodletInstance* DeviceManager::firstInstance() const
{
    return instances_.empty() ? nullptr : instances_.begin()->first;
}

// Processing

bool DeviceManager::isPlaying(NodletInstance* instance, bool lock)
{
    PlayStopRecord* r = record(instance, OpIsPlaying);
    if (!r)
        return false;
    // Without the lock the answer may come in the middle of a change; with it, the call waits
    // until a running playStop or setOffline has finished.
    if (!lock)
        return r->playing.load(std::memory_order_acquire);
    r->psr.lock();
    bool playing = r->playing.load(std::memory_order_acquire);
    r->psr.unlock();
    return playing;
}

std::string DeviceManager::noOutputText(const std::string& device)
{
    return "The audio device \"" + device + "\" is not available and no other output device can stand in for it.\n"
           "The patch cannot play: please choose an audio device.";
}

// Walks the group tree with an explicit stack, opening nested groups, and returns the name of the
// first placeholder that stands for an audio device. The stack is popped from the end, so with
// several missing devices the one named need not be the first in the patch. An empty result also
// covers a missing instance, document or root group.
std::string DeviceManager::missingAudioDevice(NodletInstance* instance) const
{
    PatchDocument* document = instance ? instance->getDocument() : nullptr;
    GroupAccess* root = document ? document->getRootGroup() : nullptr;
    if (!root)
        return std::string();
    std::vector<Nodlet*> pending;
    root->getChildren(pending);
    while (!pending.empty()) {
        Nodlet* module = pending.back();
        pending.pop_back();
        if (auto* group = dynamic_cast<NodletGroup*>(module)) {
            group->getChildren(pending);
            continue;
        }
        const auto* placeholder = dynamic_cast<const UnknownNodlet*>(module);
        if (!placeholder)
            continue;
        const std::string& type = placeholder->getSavedTypeId();
        // Searched for anywhere in the saved type id, so what surrounds these words does not
        // matter.
        for (const char* device : {"AudioDuplex_", "AudioOutput_", "SlaveDuplex_"})
            if (type.find(device) != std::string::npos)
                return placeholder->getName();
    }
    return std::string();
}

// Returns 0 when there is a choice of rates or none at all. A list of just 48000 and a range from
// 48000 to 48000 both give 48000; a list of 44100 and 48000 gives 0.
uint32_t DeviceManager::onlyRate(const AudioDeviceRecord& device)
{
    if (device.numSampleRates == 1 && device.sampleRates[0] > 0.0)
        return uint32_t(device.sampleRates[0]);
    if (device.numSampleRates == -1 && device.sampleRates[0] == device.sampleRates[1] && device.sampleRates[0] > 0.0)
        return uint32_t(device.sampleRates[0]);
    return 0;
}

std::string DeviceManager::rateRefusalText(uint32_t rate)
{
    return "This device does not support the " + std::to_string(rate)
         + " Hz sampling rate.\nPlease change the sample rate in the Preferences or choose another device.";
}

Timer* DeviceManager::getTimer(NodletInstance* instance) const
{
    PlayStopRecord* r = record(instance, OpSetOffline);
    return r ? r->timer : nullptr;
}

bool DeviceManager::isOffline(NodletInstance* instance) const
{
    PlayStopRecord* r = record(instance, OpSetOffline);
    return r && r->offline.load(std::memory_order_acquire);
}

void DeviceManager::startModules(NodletInstance* instance)
{
    Log::info("NodletInstance::start() 0x%llx in", addressOf(instance));
    PatchDocument* document = instance->getDocument();
    if (GroupAccess* root = document ? document->getRootGroup() : nullptr) {
        std::vector<Nodlet*> children;
        root->getChildren(children);
        for (Nodlet* child : children)
            child->start();
    }
    Log::info("NodletInstance::start() 0x%llx out", addressOf(instance));
}

void DeviceManager::stopModules(NodletInstance* instance)
{
    Log::info("NodletInstance::stop() 0x%llx in", addressOf(instance));
    PatchDocument* document = instance->getDocument();
    if (GroupAccess* root = document ? document->getRootGroup() : nullptr) {
        if (Nodlet* group = root->asGroupNodlet())
            group->clearTypedBuffers(Nodlet::Outputs, kAllSignalTypes);
        std::vector<Nodlet*> children;
        root->getChildren(children);
        for (Nodlet* child : children)
            child->stop();
    }
    Log::info("NodletInstance::stop() 0x%llx out", addressOf(instance));
}

// Returns whether the state changed, so playing twice or stopping twice gives false. The lock is
// held from the test of the playing flag to its store, which keeps two callers from both starting
// the instance.
bool DeviceManager::playStop(NodletInstance* instance, bool play)
{
    PlayStopRecord* r = record(instance, OpPlayStop);
    if (!r)
        return false;
    r->psr.lock();
    Log::debug("###### PSR LOCK ACQUIRED ######");
    bool result = false;
    if (play) {
        if (r->playing.load(std::memory_order_acquire)) {
            Log::error("no play when playing");
        } else {
            Log::info("playReq 1");
            // Modules start before anything is told to drive the instance, so that the first block
            // meets started modules. Stopping goes the other way round: the driver first, then the
            // modules.
            startModules(instance);
            // As the audio device's own flag: a worker whose module threw
            // skips its passes until processing starts again.
            if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
                pool->clearCrashFlags();
            Log::info("playReq 2");
            result = privPlay(*r);
            r->playing.store(result, std::memory_order_release);
            Log::info("playReq 3");
        }
    } else {
        if (!r->playing.load(std::memory_order_acquire)) {
            Log::error("no stop when not playing");
        } else {
            Log::info("stopReq 1");
            result = privStop(*r);
            // The flag stays true when the stop failed, so that a later stop is let through to try
            // again.
            r->playing.store(!result, std::memory_order_release);
            Log::info("stopReq 2");
            stopModules(instance);
            Log::info("stopReq 3");
        }
    }
    Log::debug("###### PSR LOCK RELEASED ###### sc:%d", result ? 1 : 0);
    r->psr.unlock();
    return result;
}

// Looks for a driver in a fixed order: audio devices in use, then slave devices, then the record's
// timer. It is handled, not result, that decides whether the next kind is tried. Called with psr
// held.
bool DeviceManager::privPlay(PlayStopRecord& r)
{
    Log::info("DeviceManager::privPlay()");
    const bool realTime = !r.offline.load(std::memory_order_acquire);
    if (realTime && jackLost_)
        refreshOwnJackDevices();
    const uint32_t rate = r.instance->getDSPInfo()->intSampleRate;
    bool result = false;
    bool handled = false;
    if (realTime) {
        for (auto& device : audioDevices_) {
            if (!device->inUse())
                continue;
            // A device that runs at one rate only (a JACK server) plays the
            // patch at that rate; the stored setting stays as it is.
            const uint32_t only = onlyRate(*device);
            // A patch at 44100 Hz on a device whose single rate is 48000 is reset to 48000 and
            // plays. A device with several rates, none of them fitting, has only == 0 and goes to
            // the refusal below.
            if (!device->acceptsRate(rate) && only != 0) {
                Log::info("DeviceManager: %s runs at %u Hz only, playing at %u Hz instead of %u Hz",
                          device->displayName.c_str(), only, only, rate);
                r.instance->resetStaticDSP(int(only), 0, 0, 0, -1, false);
            }
            // Read again because the reset above may have changed it.
            const uint32_t now = r.instance->getDSPInfo()->intSampleRate;
            if (device->acceptsRate(now)) {
                result = device->device ? device->device->onPlay() : false;
            } else {
                UserMessenger::message(rateRefusalText(now), UserMessenger::Error, UserMessenger::ButtonOK, false);
                result = false;
            }
            // A refused or failed device leaves the patch stopped: the timer
            // must not stand in for it and the state read "Playing".
            handled = true;
        }
    }
    // Offline playing arrives here with the audio devices skipped, so a slave device can drive in
    // both modes.
    if (!handled) {
        for (SlaveDeviceRecord& slave : slaveDevices_) {
            if (!slave.inUse())
                continue;
            result = slave.dev ? slave.dev->onPlay() : false;
            handled = true;
        }
    }
    // Asked in real time only; offline, a patch may run on the timer even though its output device
    // is missing.
    if (!handled && !r.offline.load(std::memory_order_acquire)) {
        // A patch whose output device is missing here would run silently on
        // the timer: the user is told instead of being answered success.
        const std::string missing = missingAudioDevice(r.instance);
        if (!missing.empty()) {
            Log::error("DeviceManager: no usable audio output device for %s", missing.c_str());
            UserMessenger::message(noOutputText(missing), UserMessenger::Error, UserMessenger::ButtonOK, false);
            return false;
        }
    }
    if (!handled && r.timer)
        result = r.timer->startTimer(r.instance);
    return result;
}

// Unlike privPlay, this does not end the search at the first kind that was handled: slave devices
// are visited after audio devices, and the timer is checked in every case.
bool DeviceManager::privStop(PlayStopRecord& r)
{
    Log::info("DeviceManager::privStop()");
    bool result = false;
    bool handled = false;
    // A device that is not driving any more (its start failed) has nothing
    // to stop: the instance counts as stopped rather than stuck playing.
    auto stopDevice = [](DrivingDevice* device) {
        if (!device || !device->isDriving())
            return true;
        return device->onStop();
    };
    // Offline, privPlay starts no audio device and setOffline has already stopped a claimed one
    // that was playing, so there is none to stop here.
    if (!r.offline.load(std::memory_order_acquire)) {
        for (auto& device : audioDevices_) {
            if (!device->inUse())
                continue;
            result = stopDevice(device->device);
            handled = true;
        }
    }
    for (size_t i = 0; i < slaveDevices_.size(); ++i) {
        SlaveDeviceRecord& slave = slaveDevices_[i];
        Log::info("_slaveDevices[%zu].available:%d", i, slave.available ? 1 : 0);
        Log::info("_slaveDevices[%zu].valid:%d", i, slave.valid ? 1 : 0);
        if (!slave.inUse())
            continue;
        Log::info("calling (_slaveDevices[i].dev)->onStop()!");
        result = stopDevice(slave.dev);
        handled = true;
    }
    // Nothing handled: nothing drives the instance (its device failed to
    // start or was taken away), so it counts as stopped and can be played
    // again. The timer also runs when a device in use refused the rate.
    if (!handled)
        result = true;
    if (r.timer && r.timer->isRunning()) {
        Log::info("privStop stopping timer");
        // stop() stands first so that it runs even when result is already false; the other order
        // would skip it and leave the timer running.
        result = r.timer->stop() && result;
    }
    if (result) {
        r.workerLoads[0].store(0.0f, std::memory_order_relaxed);
        r.overload.store(false, std::memory_order_relaxed);
    }
    Log::info("DeviceManager::privStop(), exiting, stateChanged:%d", result ? 1 : 0);
    return result;
}

// Gives null unless a device is reserved and the claimed record is in use, and also when that
// record has no module bound. Callers must be ready for null.
DrivingDevice* DeviceManager::claimedDevice(const PlayStopRecord& r) const
{
    if (!r.deviceReserved)
        return nullptr;
    if (r.claim == PlayStopRecord::Claim::Audio) {
        AudioDeviceRecord* device = getAudioDevice(r.audioIndex);
        return device && device->inUse() ? device->device : nullptr;
    }
    if (r.claim == PlayStopRecord::Claim::Slave) {
        SlaveDeviceRecord* slave = getSlaveDevice(r.slaveIndex);
        return slave && slave->inUse() ? slave->dev : nullptr;
    }
    return nullptr;
}

// Swaps the idle timer and, where an audio device was driving, hands over between it and the
// timer. The playing flag is left as it is, so the instance counts as playing across the change.
void DeviceManager::setOffline(NodletInstance* instance, bool offline)
{
    PlayStopRecord* r = record(instance, OpSetOffline);
    if (!r)
        return;
    r->psr.lock();
    Log::debug("###### PSR LOCK ACQUIRED for setOffline ######");
    Log::info("DeviceManager::setOffline(%d)", offline ? 1 : 0);
    r->offline.store(offline, std::memory_order_release);
    const bool playing = r->playing.load(std::memory_order_acquire);
    // A slave device drives offline and in real time alike: only the idle
    // timer changes kind under it. An audio device gives way to the
    // offline timer and takes over again afterwards.
    DrivingDevice* device = claimedDevice(*r);
    const bool slaveDrives = device && r->claim == PlayStopRecord::Claim::Slave;
    if (offline) {
        if (r->timer) {
            r->timer->stop();
            r->timer->destroy();
        }
        auto* timer = new OfflineTimer();
        timer->start();
        r->timer = timer;
        // While the instance plays, the audio device is stopped before the offline timer starts,
        // so that the two don't drive it at once. A stopped instance just gets the new timer,
        // which a later playStop can start.
        if (playing && !slaveDrives) {
            if (device)
                device->onStop();
            r->timer->startTimer(instance);
        }
    } else if (r->timer) {
        r->timer->stop();
        r->timer->destroy();
        r->timer = new SysTimer();
        // Back in real time, a claimed audio device takes over and the new SysTimer stays idle;
        // without a device the timer drives.
        if (playing && !slaveDrives) {
            if (device)
                device->onPlay();
            else
                r->timer->startTimer(instance);
        }
    }
    Log::debug("###### PSR LOCK RELEASED for setOffline ######");
    r->psr.unlock();
}

// Per block

void DeviceManager::beginBlock(NodletInstance* instance)
{
    PlayStopRecord* r = record(instance, OpBeginBlock);
    if (!r)
        return;
    // The control word belongs to the thread, so endBlock or abandonBlock has to run on this same
    // thread to put the caller's value back. Without the flush bits, signals that decay into
    // denormal values can make the arithmetic much slower.
    if (switchesControlWord()) {
        r->savedControlWord = readControlWord();
        r->controlWordSaved = true;
        writeControlWord(r->savedControlWord | kFlushDenormalBits);
    }
    r->blockHostTime.store(PHostTimeNanos(), std::memory_order_relaxed);
    const uint64_t stamp = r->processCount.load(std::memory_order_relaxed);
    if (Clock* clock = instance->getClock())
        clock->preClock(stamp);
    if (SyncSourceManager* sources = instance->getSyncSourceManager()) {
        // clear() keeps the capacity reserved at registration, which spares the driving thread an
        // allocation while the sources fit in it.
        r->syncScratch.clear();
        sources->getSources(r->syncScratch);
        // The sources are modules: the graph lock the driver holds keeps
        // them alive for the block. The block runner leaves those of worker
        // items to the items, which run them beside each other.
        if (BlockRunner* runner = instance->getBlockRunner())
            runner->connectSources(r->syncScratch, stamp);
        else
            for (SyncSource* source : r->syncScratch)
                source->connectListeners();
    }
}

void DeviceManager::endBlock(NodletInstance* instance)
{
    PlayStopRecord* r = record(instance, OpEndBlock);
    if (!r)
        return;
    const uint64_t stamp = r->processCount.load(std::memory_order_relaxed);
    // postClock gets the same stamp that preClock had, which is why the count advances further
    // down.
    if (Clock* clock = instance->getClock())
        clock->postClock(stamp);
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        pool->wakeWorkUnitThread();
    // Advances by the buffer size, not by one: with 512 the stamps run 0, 512, 1024.
    r->processCount.store(stamp + instance->getDSPInfo()->bufferSize, std::memory_order_release);
    if (r->controlWordSaved) {
        writeControlWord(r->savedControlWord);
        r->controlWordSaved = false;
    }
}

// Ends a block in place of endBlock. It uses lookup directly, so a null instance is ignored
// without a log line, and it neither calls postClock nor wakes the pool.
void DeviceManager::abandonBlock(NodletInstance* instance) noexcept
{
    PlayStopRecord* found = instance ? lookup(instance) : nullptr;
    if (!found)
        return;
    PlayStopRecord& r = *found;
    // A fresh stamp for the next block: the modules the failed pull had
    // claimed evaluate again.
    const uint64_t stamp = r.processCount.load(std::memory_order_relaxed);
    DSPInfo* dsp = instance->getDSPInfo();
    // Without a DSPInfo the count still moves by 1, enough to make the next stamp differ.
    r.processCount.store(stamp + (dsp ? dsp->bufferSize : 1), std::memory_order_release);
    if (r.controlWordSaved) {
        writeControlWord(r.savedControlWord);
        r.controlWordSaved = false;
    }
}

uint64_t DeviceManager::getProcessCount(NodletInstance* instance) const
{
    PlayStopRecord* r = record(instance, OpProcessCount);
    return r ? r->processCount.load(std::memory_order_acquire) : 0;
}

void DeviceManager::resetProcessCount(NodletInstance* instance)
{
    if (PlayStopRecord* r = record(instance, OpResetProcessCount))
        r->processCount.store(0, std::memory_order_release);
}

uint64_t DeviceManager::getBlockHostTime(NodletInstance* instance) const
{
    PlayStopRecord* r = record(instance, OpBlockHostTime);
    return r ? r->blockHostTime.load(std::memory_order_relaxed) : 0;
}

void DeviceManager::storeWorkerLoads(NodletInstance* instance, const float* loads, size_t count)
{
    PlayStopRecord* r = record(instance, OpStoreLoads);
    if (!r)
        return;
    // A larger count is cut to the slots there are; a smaller one leaves the remaining slots at
    // their earlier values.
    if (count > size_t(PlayStopRecord::kMaxLoads))
        count = PlayStopRecord::kMaxLoads;
    for (size_t i = 0; i < count; ++i)
        r->workerLoads[i].store(loads[i], std::memory_order_relaxed);
}

// Reading empties: each load is swapped for 0, so a second take before the next store gives zeros.
// Values are appended to out, which is not cleared first; an unknown instance adds nothing.
void DeviceManager::takeWorkerLoads(NodletInstance* instance, std::vector<float>& out, int count)
{
    PlayStopRecord* r = record(instance, OpTakeLoads);
    if (!r)
        return;
    if (count > PlayStopRecord::kMaxLoads)
        count = PlayStopRecord::kMaxLoads;
    for (int i = 0; i < count; ++i)
        out.push_back(r->workerLoads[i].exchange(0.0f, std::memory_order_relaxed));
}

void DeviceManager::setOverloadFlag(NodletInstance* instance)
{
    if (PlayStopRecord* r = record(instance, OpSetOverload))
        r->overload.store(true, std::memory_order_relaxed);
}

bool DeviceManager::takeOverloadFlag(NodletInstance* instance)
{
    PlayStopRecord* r = record(instance, OpTakeOverload);
    // exchange reads and clears in one step; with a separate load and store, a flag set between
    // the two would be lost.
    return r && r->overload.exchange(false, std::memory_order_relaxed);
}

// DSP settings

void DeviceManager::audioSettingsChanged(int sampleRate, int blockSize)
{
    // Without a mixer the change is dropped here, not kept for later.
    if (!mixer_)
        return;
    MixerAudioInfo info;
    info.sampleRate = sampleRate;
    info.blockSize = blockSize;
    mixer_->setAudioInfo(info);
}

} // namespace tarvik
