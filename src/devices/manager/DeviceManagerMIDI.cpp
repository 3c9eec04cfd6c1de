// The device manager's MIDI ports: enumeration at start-up and hot-plug.
#include "devices/manager/DeviceManager.h"

#include "devices/manager/AudioDeviceList.h"
#include "devices/manager/DeviceManagerOperation.h"
#include "devices/midi/MIDIDeviceFactory.h"
#include "devices/midi/MIDIDriver.h"
#include "engine/NodletInstance.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "model/registry/Factory.h"
#include "model/registry/UnknownNodlet.h"
#include "util/Log.h"
#include "util/StringTools.h"


namespace tarvik {

namespace {

// The name itself when free in the set, else name_1, name_2 ... (at most 254
// characters); the result joins the set.
std::string makeUnique(const std::string& name, std::set<std::string>& taken)
{
    std::string candidate = name.substr(0, 254);
    for (int n = 1; taken.count(candidate); ++n) {
        const std::string suffix = "_" + std::to_string(n);
        // The suffix goes onto the original name, not onto the last candidate, so with Keys and
        // Keys_1 taken the result is Keys_2 and not Keys_1_1. The name gives way to the suffix:
        // 254 characters with n = 10 keep their first 251 and end in _10.
        candidate = name.substr(0, 254 - suffix.size()) + suffix;
    }
    taken.insert(candidate);
    return candidate;
}

void ensureClient()
{
    if (!MIDIDriver::isInitialised())
        MIDIDriver::createClient();
}

} // namespace

// Builds the record of a driver port and files it under the port's id. The map owns the record, so
// the returned pointer holds until the entry is erased or replaced; null means the driver gave no
// information for the id and nothing was stored.
MIDIDeviceInfo* DeviceManager::storeMIDIPort(int32_t id)
{
    MIDIPortInfo port;
    if (!MIDIDriver::portInfo(id, port))
        return nullptr;
    auto info = std::make_unique<MIDIDeviceInfo>();
    info->interfaceName = port.interfaceName;
    std::string unique = port.name;
    // A port flagged both ways takes its name from the input set. removeMIDIPort and
    // renameMIDIDevice pick the set by the same test on isInput, and the three must agree or a
    // name stays taken. A port with neither flag enters no set.
    if (port.isInput >= 1)
        unique = makeUnique(port.name, midiInputNames_);
    else if (port.isOutput >= 1)
        unique = makeUnique(port.name, midiOutputNames_);
    info->uniqueName = unique;
    if (port.isInput >= 1) {
        info->name = unique;
        info->displayName = unique + inSuffix_;
        info->isInput = 1;
    }
    if (port.isOutput >= 1) {
        info->name = unique;
        info->displayName = unique + outSuffix_;
        info->isOutput = 1;
    }
    info->available = true;
    info->working = port.working;
    info->id = port.id;
    // Output wins for a port flagged both ways, as it does in the display name above; substitute
    // chooses its map by this value.
    info->kind = info->isOutput >= 1 ? 1 : 0;
    MIDIDeviceInfo* stored = info.get();
    midiDevices_[id] = std::move(info);
    return stored;
}

void DeviceManager::enumerateMIDIDevices()
{
    UnknownNodlet::setMissingMIDIDevices(this);
    Log::info("Now enumerating MIDI Devices...");
    ensureClient();
    for (const MIDIPortInfo& port : MIDIDriver::portInfos())
        storeMIDIPort(port.id);
    int k = 0;
    for (const auto& [id, info] : midiDevices_) {
        if (info->isOutput < 1 && info->isInput < 1)
            Log::info("MIDI_%d interf:*%s* %s device is VERY strange", k, info->interfaceName.c_str(),
                      info->name.c_str());
        else
            Log::info("MIDI_%d interf:*%s* %s %s", k, info->interfaceName.c_str(), info->name.c_str(),
                      info->isOutput > 0 ? "output" : "input");
        ++k;
    }
    Log::info("%s", kSeparator);
}

// The steps build on each other: the record supplies the unique name, the factory entry is made
// from the record, and the substitution comes last because it hands out the entry's type id.
void DeviceManager::addMIDIDevice(int number)
{
    Log::info("addMIDIDevice : %d", number);
    ensureClient();
    MIDIDeviceInfo* info = storeMIDIPort(number);
    if (!info) {
        Log::info("addMIDIDevice new device info for : %d", number);
        return;
    }
    MIDIDeviceFactory* factory = MIDIDeviceFactory::existing();
    if (!factory)
        return;
    // A port that does not work gets no entry, and a module waiting for its
    // name waits on: replacing it would need a type id.
    if (!info->working)
        return;
    const FactoryEntry entry = factory->makeEntry(*info);
    // Ties the entry to the port's id, the key by which removal and renaming later ask takeEntryOf
    // for it.
    factory->addEntry(entry) = info->id;
    if (Factory* registry = Factory::existing())
        registry->addEntry(factory, entry);
    else
        factory->queueAdded(entry);
    substitute(*info, entry.getTypeId());
}

// Gives a newly arrived port to a module that waits for its name, by asking the module's context
// to replace it with the new type.
void DeviceManager::substitute(const MIDIDeviceInfo& info, const std::string& typeId)
{
    std::map<std::string, std::string>& waiting = info.kind == 1 ? outputSubstitutions_ : inputSubstitutions_;
    std::string uid;
    // The map is keyed by module, so the name has to be searched for, and the last match wins: if
    // uids a and b both wait for Keys, b is served and a waits on for another port of that name.
    for (const auto& [moduleUID, name] : waiting)
        if (name == info.name)
            uid = moduleUID;
    if (uid.empty())
        return;
    if (Nodlet* module = findNodletByUID(uid)) {
        if (NodletContext* context = module->getContext()) {
            InstanceEvent event;
            event.setUID(uid.substr(0, 62));
            event.setLongText(typeId.substr(0, 510));
            context->pushEvent(InstanceEvent::ReplaceDevice, &event);
        }
    }
    // The wait ends even if the module or its context was not found, so a uid that leads nowhere
    // is not matched again.
    waiting.erase(uid);
}

bool DeviceManager::removeMIDIPort(int32_t id)
{
    Log::info("removeMIDIDevice : %d", id);
    auto it = midiDevices_.find(id);
    const bool known = it != midiDevices_.end();
    if (known) {
        MIDIDeviceInfo& info = *it->second;
        // The module is switched off while the record still exists. For a MIDIDevice,
        // setEnabled(false) also files its name as a substitution, which is how the module gets a
        // port back when one of that name is plugged in again.
        if (!info.available && info.working && info.module) {
            Nodlet* module = info.module;
            module->setEnabled(false);
            if (NodletContext* context = module->getContext())
                context->pushEvent(InstanceEvent::Redraw, nullptr);
        }
    }
    // This runs for an id without a record too. With no registry yet, the removal is queued in the
    // factory, as additions are in addMIDIDevice.
    if (MIDIDeviceFactory* factory = MIDIDeviceFactory::existing()) {
        FactoryEntry entry;
        if (factory->takeEntryOf(id, entry)) {
            if (Factory* registry = Factory::existing())
                registry->removeEntry(entry);
            else
                factory->queueRemoved(entry);
        }
    }
    // The name is freed before the record that holds it is erased. A port plugged in again can
    // then be Keys once more instead of Keys_1, and so match a module waiting for Keys.
    if (known) {
        MIDIDeviceInfo& info = *it->second;
        if (info.isInput < 1)
            midiOutputNames_.erase(info.name);
        else
            midiInputNames_.erase(info.name);
        midiDevices_.erase(it);
    }
    return known;
}

// Renames in three places: the bound module, the factory and registry entry, and the record. The
// record comes last because the entry still needs its previous name.
void DeviceManager::renameMIDIDevice(int number, const std::string& name)
{
    MIDIDeviceInfo* info = getMIDIDeviceInfo(number);
    if (info && !info->available && info->working && info->module)
        info->module->requestRename(name);
    MIDIDeviceFactory* factory = MIDIDeviceFactory::existing();
    Factory* registry = Factory::existing();
    if (factory && registry) {
        FactoryEntry entry;
        if (factory->takeEntryOf(number, entry)) {
            registry->removeEntry(entry);
            // Without a record the direction is read from the palette path, so the path must be
            // examined before it is overwritten below.
            const bool output = info ? info->kind != 0 : contains(entry.getPalettePath(), "\tOutput\t");
            entry.displayName = name;
            entry.palettePath = std::string("MIDI Devices\t") + (output ? "Output\t" : "Input\t") + name;
            entry.extra.clear();
            // info->name is still the name from before this call here; extra and the alternate
            // name keep that one, not the new one.
            if (info && !info->name.empty()) {
                entry.extra = info->name;
                factory->setAlternateName(info->name, number);
            }
            factory->addEntry(entry) = number;
            registry->addEntry(factory, entry);
        }
    }
    if (!info)
        return;
    std::set<std::string>& names = info->isInput < 1 ? midiOutputNames_ : midiInputNames_;
    // The old name is released first; otherwise renaming a port to the name it already has would
    // collide with itself and yield name_1.
    names.erase(info->uniqueName);
    const std::string unique = makeUnique(name, names);
    info->uniqueName = info->name = unique;
    info->displayName = unique + (info->isInput < 1 ? outSuffix_ : inSuffix_);
}

void DeviceManager::addInputSubstitution(const std::string& uid, const std::string& name)
{
    inputSubstitutions_[uid] = name;
}

void DeviceManager::addOutputSubstitution(const std::string& uid, const std::string& name)
{
    outputSubstitutions_[uid] = name;
}

// Erasing a uid that is not waiting does nothing, so a module can call this without knowing
// whether it was ever filed.
void DeviceManager::forgetInputSubstitution(const std::string& uid)
{
    inputSubstitutions_.erase(uid);
}

void DeviceManager::forgetOutputSubstitution(const std::string& uid)
{
    outputSubstitutions_.erase(uid);
}

// A placeholder waits for the name it was read with (its instance name, set
// by the patch reader to the saved device name), else for its saved type.
void DeviceManager::addMissingMIDIInput(const std::string& uid, const std::string& savedTypeId)
{
    const Nodlet* module = findNodletByUID(uid);
    addInputSubstitution(uid, module && !module->getName().empty() ? module->getName() : savedTypeId);
}

void DeviceManager::addMissingMIDIOutput(const std::string& uid, const std::string& savedTypeId)
{
    const Nodlet* module = findNodletByUID(uid);
    addOutputSubstitution(uid, module && !module->getName().empty() ? module->getName() : savedTypeId);
}

} // namespace tarvik
