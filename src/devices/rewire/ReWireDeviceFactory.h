#pragma once
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

// Offers the ReWire devices that the mixer side found as modules: type id
// and display name are the device's name, under "ReWire Devices\t" + name.
// The mixer side installs its list and the maker of its device modules;
// without them nothing is offered.
//
// Threads: GUI thread.
class ReWireDeviceFactory : public NodletFactory {
public:
    // The mixer side's devices in list order (kind 0; offered: the
    // device's offered flag).
    using Lister = std::function<std::vector<FactoryDevice>()>;
    // The module of the device at the index, or null when another module
    // holds it; the maker binds the module to the device and marks the
    // device unavailable.
    using Maker = std::function<Nodlet*(const std::string& typeId, int32_t index)>;
    static void setMixerSide(Lister lister, Maker maker);
    static bool hasMixerSide();

    explicit ReWireDeviceFactory(DeviceEntryTable entries) : entries_(std::move(entries)) {}

    // What FactorySetup::rewireDevices takes.
    static FactoryDeviceSource source();

    void list(std::vector<FactoryEntry>& out) override;
    // No instance name is requested: the module keeps its own.
    Nodlet* create(NodletContext* context, const std::string& typeId) override;
    void clear() override { entries_.clear(); }

private:
    DeviceEntryTable entries_;
};

} // namespace tarvik
