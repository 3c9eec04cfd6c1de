/*
 * Turns the device manager's records into factory entries and builds an AudioDevice from the entry
 * that is picked. source() supplies the two callbacks: one walks the manager's records, the other
 * wraps the resulting table in a factory. The create methods differ only in how they match an
 * entry, and all end in make(), which checks, reserves, builds and binds in that order. A null
 * result means no match or an unavailable device, while a broken one-device rule throws.
 */
#include "devices/audio/AudioDeviceFactory.h"

#include "devices/audio/AudioDevice.h"
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "model/registry/InstantiationException.h"

namespace tarvik {

namespace {
constexpr const char* kOneDevice = "Only one audio device on the patchbay at the same time";
}

FactoryDeviceSource AudioDeviceFactory::source()
{
    FactoryDeviceSource s;
    // Unavailable records are pushed too, with the flag false, so a device's position in the
    // vector stays equal to its manager index.
    s.devices = [] {
        std::vector<FactoryDevice> devices;
        DeviceManager* manager = DeviceManager::instance();
        for (int32_t i = 0; i < manager->getNumAudioDevices(); ++i) {
            const AudioDeviceRecord* r = manager->getAudioDevice(i);
            devices.push_back(FactoryDevice{r->kind, r->displayName, r->available && r->valid && r->listed});
        }
        return devices;
    };
    s.make = [](const DeviceEntryTable& table) -> NodletFactory* { return new AudioDeviceFactory(table); };
    return s;
}

void AudioDeviceFactory::list(std::vector<FactoryEntry>& out)
{
    for (const auto& [entry, index] : entries_)
        out.push_back(entry);
}

Nodlet* AudioDeviceFactory::create(NodletContext* context, const std::string& typeId)
{
    for (const auto& [entry, index] : entries_)
        if (entry.getTypeId() == typeId)
            return make(context, entry, index);
    return nullptr;
}

Nodlet* AudioDeviceFactory::createNamed(NodletContext* context, const std::string& deviceName,
                                        const std::string&)
{
    // The first match wins when two entries share a display name.
    for (const auto& [entry, index] : entries_)
        if (entry.getDisplayName() == deviceName)
            return make(context, entry, index);
    return nullptr;
}

Nodlet* AudioDeviceFactory::createDefault(NodletContext* context)
{
    // The default is matched by manager index: with index 3 and entries for 0 and 2, the result is
    // null.
    const int32_t index = DeviceManager::instance()->defaultAudioDevice();
    for (const auto& [entry, entryIndex] : entries_)
        if (entryIndex == index)
            return make(context, entry, entryIndex);
    return nullptr;
}

Nodlet* AudioDeviceFactory::make(NodletContext* context, const FactoryEntry& entry, int32_t index)
{
    DeviceManager* manager = DeviceManager::instance();
    // Null for a context of another type, which skips the holdsDevice() check.
    auto* instance = dynamic_cast<NodletInstance*>(context);
    // The patch's own device may be the one asked for and in use: the rule
    // is what refuses the second, whatever the state of the first.
    if (instance && manager->holdsDevice(instance))
        throw InstantiationException(kOneDevice);
    // Availability is read again here because the entry table may be older than the record's
    // present state.
    AudioDeviceRecord* record = manager->getAudioDevice(index);
    if (!record || !record->available)
        return nullptr;
    // Reserving comes before construction, so a refusal leaves no module behind and record->device
    // untouched.
    if (!manager->reserveAudioDevice(instance, index))
        throw InstantiationException(kOneDevice);
    auto* module = new AudioDevice(entry.getTypeId(), index, record->maxInputs, record->maxOutputs, record->kind);
    module->setContext(context);
    record->device = module;
    module->requestRename(entry.getDisplayName());
    return module;
}

} // namespace tarvik
