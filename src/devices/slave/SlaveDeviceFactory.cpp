/*
 * Offers the manager's slave device records as patch modules. The source hands the setup two
 * callbacks, one listing the records and one building a factory on an entry table; create() then
 * finds the entry by type id, claims the device, builds the module and ties it to its record. The
 * claim comes before the build, so a refused claim constructs nothing.
 */
#include "devices/slave/SlaveDeviceFactory.h"

#include "devices/manager/DeviceManager.h"
#include "devices/manager/DrivingDevice.h"
#include "devices/slave/SlaveDevice.h"
#include "engine/NodletInstance.h"
#include "model/module/Nodlet.h"
#include "model/registry/InstantiationException.h"
#include "util/Log.h"

namespace tarvik {

namespace {
// A function-local static is built on first use, so setMaker works even during static
// initialisation. It starts empty, which create() takes as SlaveDevice.
SlaveDeviceFactory::Maker& maker()
{
    static SlaveDeviceFactory::Maker m;
    return m;
}
} // namespace

void SlaveDeviceFactory::setMaker(Maker m)
{
    maker() = std::move(m);
}

FactoryDeviceSource SlaveDeviceFactory::source()
{
    FactoryDeviceSource s;
    // Reads the manager anew at each call. Unavailable records are listed too, with their flag, so
    // position i here is the manager's index i.
    s.devices = [] {
        std::vector<FactoryDevice> devices;
        DeviceManager* manager = DeviceManager::instance();
        for (int32_t i = 0; i < manager->getNumSlaveDevices(); ++i) {
            const SlaveDeviceRecord* r = manager->getSlaveDevice(i);
            devices.push_back(FactoryDevice{r->kind, r->displayName, r->available});
        }
        return devices;
    };
    s.make = [](const DeviceEntryTable& table) -> NodletFactory* { return new SlaveDeviceFactory(table); };
    return s;
}

void SlaveDeviceFactory::list(std::vector<FactoryEntry>& out)
{
    for (const auto& [entry, index] : entries_)
        out.push_back(entry);
}

Nodlet* SlaveDeviceFactory::create(NodletContext* context, const std::string& typeId)
{
    for (const auto& [entry, index] : entries_) {
        if (entry.getTypeId() != typeId)
            continue;
        DeviceManager* manager = DeviceManager::instance();
        SlaveDeviceRecord* record = manager->getSlaveDevice(index);
        // Checked ahead of the claim, so this return has nothing to give back.
        if (!record || !record->available) {
            Log::error("SlaveDeviceFactory new instance of slave device, bad type!!");
            return nullptr;
        }
        auto* instance = dynamic_cast<NodletInstance*>(context);
        if (!manager->reserveSlaveDevice(instance, index))
            throw InstantiationException("Only one slave/audio device on the patchbay at the same time");
        Log::info("SlaveDeviceFactory new instance device");
        Nodlet* module = maker() ? maker()(entry.getTypeId(), index, *record)
                                 : SlaveDevice::make(entry.getTypeId(), index, *record);
        if (!module) {
            // Nothing can drive the patch: the claim goes back.
            manager->releaseSlaveDevice(instance, index);
            Log::error("SlaveDeviceFactory: no slave device module");
            return nullptr;
        }
        module->setContext(context);
        // The cast gives null when a maker's module is no DrivingDevice.
        record->dev = dynamic_cast<DrivingDevice*>(module);
        module->requestRename(entry.getDisplayName());
        return module;
    }
    // No entry has this type id, as for any id after clear().
    return nullptr;
}

} // namespace tarvik
