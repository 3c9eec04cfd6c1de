#pragma once
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

struct SlaveDeviceRecord;

// Offers the device manager's slave device (ReWire slave mode only) as a
// module: "SlaveDuplex_%d" under "ReWire Device\t" + name (inputs and
// outputs under "Slave Devices\t..."). Making one claims the patch's one
// audio-or-slave device: a second is refused with InstantiationException
// "Only one slave/audio device on the patchbay at the same time". The
// module is a SlaveDevice unless a maker is set (tests put their own in).
//
// Threads: GUI thread.
class SlaveDeviceFactory : public NodletFactory {
public:
    // Builds the slave device module (a Nodlet that is a DrivingDevice) of
    // the record at the index under the entry's type id; null: SlaveDevice.
    using Maker = std::function<Nodlet*(const std::string& typeId, int32_t index, const SlaveDeviceRecord& record)>;
    static void setMaker(Maker maker);

    explicit SlaveDeviceFactory(DeviceEntryTable entries) : entries_(std::move(entries)) {}

    // What FactorySetup::slaveDevices takes: the manager's list and this factory.
    static FactoryDeviceSource source();

    void list(std::vector<FactoryEntry>& out) override;
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    void clear() override { entries_.clear(); }

private:
    DeviceEntryTable entries_;
};

} // namespace tarvik
