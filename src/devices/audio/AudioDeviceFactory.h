#pragma once
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"

#include <string>
#include <vector>

namespace tarvik {

// Offers the device manager's audio devices as modules ("AudioDuplex_%d",
// "AudioOutput_%d" under "Audio Devices\t...") and makes an AudioDevice for
// an entry: the device must be available, and the instance must not hold an
// audio or slave device already and the device must have an output
// (otherwise InstantiationException "Only one audio device on the patchbay
// at the same time"). The module is bound to its record and asked to take
// the entry's name.
//
// The other device kinds follow the same pattern: a FactoryDeviceSource
// whose devices() lists the manager's records and whose make() builds the
// factory from the registry's entry table.
//
// Threads: GUI thread.
class AudioDeviceFactory : public NodletFactory {
public:
    explicit AudioDeviceFactory(DeviceEntryTable entries) : entries_(std::move(entries)) {}

    // What FactorySetup::audioDevices takes: the manager's list and this factory.
    static FactoryDeviceSource source();

    void list(std::vector<FactoryEntry>& out) override;
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    // By display name; the saved type id is not used.
    Nodlet* createNamed(NodletContext* context, const std::string& deviceName,
                        const std::string& savedTypeId) override;
    // The machine's default output device (DeviceManager::defaultAudioDevice).
    Nodlet* createDefault(NodletContext* context) override;
    void clear() override { entries_.clear(); }

private:
    Nodlet* make(NodletContext* context, const FactoryEntry& entry, int32_t index);

    DeviceEntryTable entries_;
};

} // namespace tarvik
