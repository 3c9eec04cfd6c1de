/*
 * Hands audio, slave and MIDI devices to instances and takes them back, which also decides what
 * drives a playing instance. A reservation records the claim in the instance's PlayStopRecord, an
 * acquire stops the running timer so that the device can drive, and releasing the claimed device
 * starts the timer again if the instance still plays. The claim lives in the play/stop record,
 * while the available flag lives in the device's own record, and the two change separately. MIDI
 * ports drive nothing, so they touch no play/stop record.
 */
#include "devices/manager/DeviceManager.h"

#include "devices/manager/DeviceManagerOperation.h"
#include "devices/manager/DrivingDevice.h"
#include "devices/timers/Timer.h"
#include "engine/NodletInstance.h"
#include "model/module/Nodlet.h"
#include "util/Log.h"

namespace tarvik {

// Audio devices

AudioDeviceRecord* DeviceManager::getAudioDevice(int32_t index) const
{
    if (index < 0 || size_t(index) >= audioDevices_.size())
        return nullptr;
    return audioDevices_[size_t(index)].get();
}

void DeviceManager::setAudioDevices(std::vector<std::unique_ptr<AudioDeviceRecord>> devices)
{
    // The old records are destroyed here, so pointers obtained from getAudioDevice end with them,
    // and an index kept in a play/stop record now means a position in the new list.
    audioDevices_ = std::move(devices);
}

bool DeviceManager::reserveAudioDevice(NodletInstance* instance, int32_t index)
{
    PlayStopRecord* r = record(instance, OpReserveAudio);
    AudioDeviceRecord* device = getAudioDevice(index);
    // One flag covers both kinds of claim, so an instance that holds a slave device is refused an
    // audio device too. The available flag is neither read nor changed here.
    if (!r || !device || r->deviceReserved || device->maxOutputs <= 0)
        return false;
    r->audioIndex = index;
    r->claim = PlayStopRecord::Claim::Audio;
    r->deviceReserved = true;
    return true;
}

bool DeviceManager::holdsDevice(NodletInstance* instance) const
{
    const auto it = instances_.find(instance);
    return it != instances_.end() && it->second->deviceReserved;
}

void DeviceManager::acquireAudioDevice(NodletInstance* instance, int32_t index)
{
    PlayStopRecord* r = record(instance, OpAcquireAudio);
    AudioDeviceRecord* device = getAudioDevice(index);
    if (!r || !device)
        return;
    // An instance that renders offline keeps its timer running, because the timer and not the
    // device drives it then.
    if (r->playing.load(std::memory_order_acquire) && !r->offline.load(std::memory_order_acquire) && r->timer
        && r->timer->isRunning())
        r->timer->stop();
    device->available = false;
    // A device taken into use again (the module a replace let go of, back
    // by Undo) holds its patch's one device again: the release gave the
    // reservation back, and without it a second device would be let in.
    if (!r->deviceReserved) {
        r->audioIndex = index;
        r->claim = PlayStopRecord::Claim::Audio;
        r->deviceReserved = true;
    }
}

void DeviceManager::releaseAudioDevice(NodletInstance* instance, int32_t index)
{
    PlayStopRecord* r = record(instance, OpReleaseAudio);
    AudioDeviceRecord* device = getAudioDevice(index);
    if (!r)
        return;
    // Only the claimed index ends the claim: with device 2 claimed, releasing device 1 just marks
    // device 1 available and leaves the driver alone.
    if (r->deviceReserved && r->claim == PlayStopRecord::Claim::Audio && index == r->audioIndex) {
        r->deviceReserved = false;
        r->claim = PlayStopRecord::Claim::None;
        if (r->playing.load(std::memory_order_acquire) && !r->offline.load(std::memory_order_acquire)
            && r->timer)
            r->timer->startTimer(instance);
        r->audioIndex = -1;
    }
    if (device)
        device->available = true;
}

// Slave devices

SlaveDeviceRecord* DeviceManager::getSlaveDevice(int32_t index) const
{
    if (index < 0 || size_t(index) >= slaveDevices_.size())
        return nullptr;
    // The list holds its records by value, so a const method sees them as const and needs the
    // cast. The pointer is good only until the list is replaced.
    return const_cast<SlaveDeviceRecord*>(&slaveDevices_[size_t(index)]);
}

void DeviceManager::setSlaveDevices(std::vector<SlaveDeviceRecord> devices)
{
    slaveDevices_ = std::move(devices);
}

bool DeviceManager::reserveSlaveDevice(NodletInstance* instance, int32_t index)
{
    PlayStopRecord* r = record(instance, OpReserveSlave);
    SlaveDeviceRecord* slave = getSlaveDevice(index);
    if (!r || !slave || r->deviceReserved || slave->outs <= 0)
        return false;
    r->slaveIndex = index;
    r->claim = PlayStopRecord::Claim::Slave;
    r->deviceReserved = true;
    return true;
}

void DeviceManager::acquireSlaveDevice(NodletInstance* instance, int32_t index)
{
    PlayStopRecord* r = record(instance, OpAcquireSlave);
    SlaveDeviceRecord* slave = getSlaveDevice(index);
    if (!r || !slave)
        return;
    // Unlike the audio case, offline is not tested: the slave takes over from an offline timer as
    // well.
    if (r->playing.load(std::memory_order_acquire) && r->timer && r->timer->isRunning())
        r->timer->stop();
    slave->available = false;
}

void DeviceManager::releaseSlaveDevice(NodletInstance* instance, int32_t index)
{
    PlayStopRecord* r = record(instance, OpReleaseSlave);
    SlaveDeviceRecord* slave = getSlaveDevice(index);
    if (!r)
        return;
    // A second release of the same index finds the reservation gone and does not start the timer
    // twice.
    if (r->deviceReserved && r->claim == PlayStopRecord::Claim::Slave && index == r->slaveIndex) {
        r->deviceReserved = false;
        r->claim = PlayStopRecord::Claim::None;
        if (r->playing.load(std::memory_order_acquire) && r->timer)
            r->timer->startTimer(instance);
    }
    if (slave)
        slave->available = true;
}

// MIDI ports

void DeviceManager::getMIDIDeviceInfos(std::vector<MIDIDeviceInfo*>& out) const
{
    // Appends in ascending id order without clearing the vector; the map keeps ownership of the
    // records.
    for (const auto& [id, info] : midiDevices_)
        out.push_back(info.get());
}

MIDIDeviceInfo* DeviceManager::getMIDIDeviceInfo(int32_t id) const
{
    auto it = midiDevices_.find(id);
    return it == midiDevices_.end() ? nullptr : it->second.get();
}

void DeviceManager::setMIDIDeviceInfo(std::unique_ptr<MIDIDeviceInfo> info)
{
    if (!info)
        return;
    // The id is read first because the move empties info before the map's subscript is evaluated.
    // A record already stored under that id is destroyed.
    const int32_t id = info->id;
    midiDevices_[id] = std::move(info);
}

void DeviceManager::setMIDIDeviceModule(int32_t id, Nodlet* module)
{
    if (MIDIDeviceInfo* info = getMIDIDeviceInfo(id))
        info->module = module;
}

void DeviceManager::acquireMIDIDevice(NodletInstance* instance, int32_t id)
{
    if (!instance) {
        Log::error("DeviceManager ASSERT failed %d", OpAcquireMIDI);
        return;
    }
    if (MIDIDeviceInfo* info = getMIDIDeviceInfo(id))
        info->available = false;
}

void DeviceManager::releaseMIDIDevice(NodletInstance* instance, int32_t id)
{
    if (!instance) {
        Log::error("DeviceManager ASSERT failed %d", OpReleaseMIDI);
        return;
    }
    MIDIDeviceInfo* info = getMIDIDeviceInfo(id);
    if (!info)
        return;
    Log::info("DeviceManager: %s was deallocated", info->name.c_str());
    info->available = true;
    info->module = nullptr;
}

} // namespace tarvik
