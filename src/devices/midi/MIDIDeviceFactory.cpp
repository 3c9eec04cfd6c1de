/*
 * Keeps a map from factory entries to MIDI port ids and turns an entry into a patch module on
 * request. The constructor fills the map from the device manager's working ports. Lookups by type
 * id, by name, or by name and direction scan that map and end in one shared step, which asks the
 * device manager for the port again, builds the module and registers it there. The map holds ids
 * only, so a port's availability is read afresh at each request, and a failed request returns
 * null.
 */
#include "devices/midi/MIDIDeviceFactory.h"

#include "devices/manager/DeviceManager.h"
#include "devices/midi/MIDIDevice.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <cstdio>

namespace tarvik {

namespace {

// The longest prefix used here, "MidiVirtual_", has 12 characters and a 32-bit number at most 10
// digits, so with the terminator 23 of the 40 bytes are used.
std::string numbered(const char* prefix, uint32_t n)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%u", prefix, n);
    return buf;
}

} // namespace

FactorySource MIDIDeviceFactory::source()
{
    FactorySource s;
    s.make = []() -> NodletFactory* { return MIDIDeviceFactory::instance(); };
    s.release = [](NodletFactory*) { MIDIDeviceFactory::destroy(); };
    return s;
}

void MIDIDeviceFactory::takeQueued(std::vector<FactoryEntry>& added, std::vector<FactoryEntry>& removed)
{
    // With no factory the caller's vectors stay as they are. Otherwise the swap hands over the
    // queues, and whatever the vectors held before is discarded by the clears, so an entry is
    // delivered once.
    if (MIDIDeviceFactory* f = existing()) {
        added.swap(f->added_);
        removed.swap(f->removed_);
        f->added_.clear();
        f->removed_.clear();
    }
}

MIDIDeviceFactory::MIDIDeviceFactory()
{
    std::vector<MIDIDeviceInfo*> ports;
    DeviceManager::instance()->getMIDIDeviceInfos(ports);
    for (const MIDIDeviceInfo* port : ports) {
        // Skipped before makeEntry, so a port that is not working uses up no number.
        if (!port || !port->working)
            continue;
        const FactoryEntry entry = makeEntry(*port);
        addEntry(entry) = port->id;
        Log::info("MIDIDeviceFactory - %s - %s", entry.getTypeId().c_str(), entry.getDisplayName().c_str());
    }
}

FactoryEntry MIDIDeviceFactory::makeEntry(const MIDIDeviceInfo& port)
{
    const bool isVirtual = port.interfaceName == "virtual";
    const bool output = port.kind == 1;
    std::string typeId;
    // Virtual is tested before direction: a virtual input, a plain output and a virtual output, in
    // that order, become MidiVirtual_0, MidiOutput_0 and MidiVirtual_1.
    if (isVirtual)
        typeId = numbered("MidiVirtual_", virtualCounter_++);
    else if (output)
        typeId = numbered("MidiOutput_", outputCounter_++);
    else
        typeId = numbered("MidiInput_", inputCounter_++);
    const std::string path = std::string("MIDI Devices\t") + (output ? "Output\t" : "Input\t") + port.name;
    // When two ports share a display name, the later one takes over the alternate name.
    if (!port.displayName.empty())
        alternateNames_[port.displayName] = port.id;
    return FactoryEntry(typeId, port.name, path, port.displayName, 0);
}

// The reference stays valid while other entries come and go, since map nodes do not move; it ends
// when this entry is erased.
int32_t& MIDIDeviceFactory::addEntry(const FactoryEntry& entry)
{
    return entries_[entry];
}

bool MIDIDeviceFactory::takeEntryOf(int32_t id, FactoryEntry& out)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second != id)
            continue;
        // Copied out before the erase below destroys the key.
        out = it->first;
        for (auto a = alternateNames_.begin(); a != alternateNames_.end();)
            a = a->second == id ? alternateNames_.erase(a) : std::next(a);
        entries_.erase(it);
        return true;
    }
    return false;
}

void MIDIDeviceFactory::list(std::vector<FactoryEntry>& out)
{
    for (const auto& [entry, id] : entries_)
        out.push_back(entry);
}

Nodlet* MIDIDeviceFactory::make(NodletContext* context, const FactoryEntry& entry, int32_t id)
{
    DeviceManager* manager = DeviceManager::instance();
    // Checked before anything is allocated or registered, so a refused request leaves no trace but
    // the log line.
    MIDIDeviceInfo* port = manager->getMIDIDeviceInfo(id);
    if (!port || !port->available) {
        Log::error("device not available, already there?");
        return nullptr;
    }
    auto* module = new MIDIDevice(entry.getTypeId(), id, port->isInput, port->isOutput, port->kind);
    module->setContext(context);
    manager->setMIDIDeviceModule(id, module);
    module->requestRename(entry.getDisplayName());
    return module;
}

Nodlet* MIDIDeviceFactory::create(NodletContext* context, const std::string& typeId)
{
    for (const auto& [entry, id] : entries_)
        if (entry.getTypeId() == typeId)
            return make(context, entry, id);
    return nullptr;
}

Nodlet* MIDIDeviceFactory::createNamed(NodletContext* context, const std::string& name,
                                       const std::string& savedTypeId)
{
    const char* prefix = contains(savedTypeId, "MidiInput_")    ? "MidiInput_"
                       : contains(savedTypeId, "MidiOutput_") ? "MidiOutput_"
                                                                : "";
    DeviceManager* manager = DeviceManager::instance();
    for (const auto& [entry, id] : entries_) {
        if (entry.getDisplayName() != name || !contains(entry.getTypeId(), prefix))
            continue;
        // The first entry that matches decides: if its port is unavailable the search ends here,
        // without trying later entries or the alternate names.
        const MIDIDeviceInfo* port = manager->getMIDIDeviceInfo(id);
        if (port && port->available)
            return make(context, entry, id);
        Log::error("found MIDI Device with name: %s but it is not available", name.c_str());
        return nullptr;
    }
    auto alt = alternateNames_.find(name);
    if (alt != alternateNames_.end()) {
        // The alternate name gives only an id, and make needs the entry as well. An id without an
        // entry, possible after clear() because that keeps the alternate names, falls through to
        // the final error.
        for (const auto& [entry, id] : entries_) {
            if (id != alt->second)
                continue;
            const MIDIDeviceInfo* port = manager->getMIDIDeviceInfo(id);
            if (port && port->available)
                return make(context, entry, id);
            Log::error("found MIDI Device with alternateName: %s but it is not available", name.c_str());
            return nullptr;
        }
    }
    Log::error("No MIDI device found for name: %s and type: %s", name.c_str(), prefix);
    return nullptr;
}

Nodlet* MIDIDeviceFactory::createDevice(NodletContext* context, const std::string& name,
                                        const std::string& savedTypeId, int savedOutputCount)
{
    const char* prefix = contains(savedTypeId, "MidiInput_")    ? "MidiInput_"
                       : contains(savedTypeId, "MidiOutput_") ? "MidiOutput_"
                       : contains(savedTypeId, "MidiVirtual_") ? "MidiVirtual_"
                                                                 : "";
    // A saved module with 1 MIDI output wants kind 0, one with 0 outputs wants kind 1.
    const int32_t wanted = savedOutputCount != 0 ? 0 : 1;
    DeviceManager* manager = DeviceManager::instance();
    for (const auto& [entry, id] : entries_) {
        if (entry.getDisplayName() != name || !contains(entry.getTypeId(), prefix))
            continue;
        const MIDIDeviceInfo* port = manager->getMIDIDeviceInfo(id);
        if (!port)
            continue;
        if (port->kind != 0 && port->kind != 1)
            return nullptr;
        // An input and an output port may share a name, so a match of the wrong direction is
        // passed over and the search goes on.
        if (port->kind != wanted)
            continue;
        return port->available ? make(context, entry, id) : nullptr;
    }
    return nullptr;
}

bool MIDIDeviceFactory::getDeviceInfo(const std::string& typeId, int32_t& available, int32_t& direction) const
{
    for (const auto& [entry, id] : entries_) {
        if (entry.getTypeId() != typeId)
            continue;
        // An entry whose port the device manager no longer knows also gives false; both out
        // parameters are written only when the result is true.
        const MIDIDeviceInfo* port = DeviceManager::instance()->getMIDIDeviceInfo(id);
        if (!port)
            return false;
        available = port->available ? 1 : 0;
        direction = port->kind;
        return true;
    }
    return false;
}

} // namespace tarvik
