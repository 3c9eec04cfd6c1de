/*
 * Turns a table of device entries into modules through two callbacks kept in one store that all
 * factories share. The source hands out the lister's devices, and create passes the matching
 * entry's index to the maker.
 */
#include "devices/rewire/ReWireDeviceFactory.h"

#include "model/module/Nodlet.h"

namespace tarvik {

namespace {
struct MixerSide {
    ReWireDeviceFactory::Lister lister;
    ReWireDeviceFactory::Maker maker;
};

MixerSide& mixerSide()
{
    static MixerSide side;
    return side;
}
} // namespace

void ReWireDeviceFactory::setMixerSide(Lister lister, Maker maker)
{
    mixerSide() = MixerSide{std::move(lister), std::move(maker)};
}

bool ReWireDeviceFactory::hasMixerSide()
{
    return mixerSide().lister && mixerSide().maker;
}

FactoryDeviceSource ReWireDeviceFactory::source()
{
    FactoryDeviceSource s;
    // The store is consulted when this runs, so a source obtained before setMixerSide still sees
    // the callbacks installed later.
    s.devices = [] {
        const MixerSide& side = mixerSide();
        return side.lister ? side.lister() : std::vector<FactoryDevice>();
    };
    s.make = [](const DeviceEntryTable& table) -> NodletFactory* { return new ReWireDeviceFactory(table); };
    return s;
}

void ReWireDeviceFactory::list(std::vector<FactoryEntry>& out)
{
    for (const auto& [entry, index] : entries_)
        out.push_back(entry);
}

Nodlet* ReWireDeviceFactory::create(NodletContext* context, const std::string& typeId)
{
    const MixerSide& side = mixerSide();
    for (const auto& [entry, index] : entries_) {
        if (entry.getTypeId() != typeId)
            continue;
        // The first matching entry decides: a null from the maker is returned as it is, without
        // trying later entries.
        Nodlet* module = side.maker ? side.maker(entry.getTypeId(), index) : nullptr;
        if (module)
            module->setContext(context);
        return module;
    }
    return nullptr;
}

} // namespace tarvik
