/*
 * Builds the module registry once, at construction, then serves lookups, creation and re-scans
 * from it. Two linked maps carry most of the work: entryMap leads from a type id to its entry, and
 * factoryMap leads from that entry to the factory that makes it, so creation by id goes through
 * both. Re-scans list a factory before and after and pass the difference to removeEntry and
 * addEntry, which also tell the listeners. Saved uids go through renewUID before they reach a new
 * module.
 */
#include "model/registry/Factory.h"

#include "model/context/NodletContext.h"
#include "model/registry/BasicNodletsFactory.h"
#include "model/registry/FactoryListener.h"
#include "model/registry/InstantiationException.h"
#include "model/module/Nodlet.h"
#include "model/registry/UnknownNodlet.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace tarvik {

namespace {

// A function-local static is built on first use, so even a call made during static initialisation
// elsewhere finds a complete setup.
FactorySetup& pendingSetup()
{
    static FactorySetup setup = FactorySetup::standard();
    return setup;
}

// The format must take exactly one int. The buffer holds 30 characters and the terminator, and
// snprintf cuts anything longer; a twelve-letter prefix such as "SlaveDuplex_" with ten digits
// needs 22.
std::string formatId(const char* format, int n)
{
    char buf[31];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

constexpr const char* kOfflineRefusal = "This nodlet cannot be used in offline mode";

} // namespace

FactorySetup FactorySetup::standard()
{
    FactorySetup setup;
    // No release is set here, so the registry's destructor clears and deletes this factory itself.
    setup.builtin.make = [] { return new BasicNodletsFactory(); };
    return setup;
}

void Factory::setSetup(FactorySetup setup)
{
    // Changes the pending setup only. A registry that already exists works from its own copy,
    // builtFrom, and does not notice.
    pendingSetup() = std::move(setup);
}

FactorySetup& Factory::setup()
{
    return pendingSetup();
}

// The class declares builtFrom before slaveMode, so it is initialised first. Swapping the
// declarations would make slaveMode read a member that is not yet constructed.
Factory::Factory() : builtFrom(pendingSetup()), slaveMode(builtFrom.slaveMode)
{
    // Refers to the member copy, not to pendingSetup(): buildSource stores the address of each
    // plug-in host's source in Registered::host, and later refreshes read through it.
    // builtFrom.pluginHosts must therefore not be resized or replaced while the registry lives.
    const FactorySetup& s = builtFrom;

    buildSource("Factory init", s.builtin, Role::Builtin);
    if (NodletFactory* builtin = getFactory(Role::Builtin)) {
        // newInstance consults aliases after entryMap, so this one counts only while no factory
        // offers the old id itself. A request for "com.tarvik.Mixer" then reaches the built-in
        // factory as "com.tarvik.MonoMixer8".
        aliasMap["com.tarvik.Mixer"] = FactoryAlias{"com.tarvik.MonoMixer8", builtin};
        // The discrete pitch-bend extractor's id lacks a "b"; patches that
        // spelt it out in full still load the module.
        aliasMap["com.tarvik.discrete.MIDIPitchbendExtractor"] =
            FactoryAlias{"com.tarvik.discrete.MIDIPitchendExtractor", builtin};
    }

    for (const PluginHostSource& host : s.pluginHosts) {
        // A host may have no make, or make may return null. The size check detects both; without
        // it, back() would be the previously registered factory and would receive this host's
        // aliases.
        const size_t before = registered.size();
        buildSource(("Factory init " + host.name).c_str(), host.source, Role(host.role), true);
        if (registered.size() > before)
            copyAliases(registered.back().factory, host.source, false);
    }

    if (!slaveMode)
        buildDevices("Factory init AudioDeviceFactory", s.audioDevices, Role::AudioDevice, &audioDeviceTable);
    buildSource("Factory init MIDIDeviceFactory", s.midiDevices, Role::MIDIDevice);
    if (!slaveMode)
        buildDevices("Factory init RewireDeviceFactory", s.rewireDevices, Role::ReWireDevice,
                     &rewireDeviceTable);
    else
        buildDevices("Factory init SlaveDeviceFactory", s.slaveDevices, Role::SlaveDevice, &slaveDeviceTable);

    Log::info("Factory init GroupFactory1");
    if (s.groups.make) {
        NodletFactory* groups = s.groups.make();
        Log::info("Factory init GroupFactory2");
        if (groups)
            registerFactory(groups, Role::Group, s.groups.release);
    } else {
        Log::info("Factory init GroupFactory2");
    }

    // MIDI devices that came and went before the registry existed.
    if (s.takeQueuedMIDIChanges) {
        // Runs after the MIDI factory is registered, because getFactory has to find it. Additions
        // go in before removals, so an entry present in both lists ends up withdrawn.
        std::vector<FactoryEntry> added, removed;
        s.takeQueuedMIDIChanges(added, removed);
        NodletFactory* midi = getFactory(Role::MIDIDevice);
        for (const FactoryEntry& e : added)
            addEntry(midi, e);
        for (const FactoryEntry& e : removed)
            removeEntry(e);
    }

    Log::info("contents size: %zu", entryMap.size());
    Log::info("Factory init out");
}

Factory::~Factory()
{
    // These maps hold plain factory pointers, so they are emptied before the factories they point
    // to go away.
    entryMap.clear();
    aliasMap.clear();
    factoryMap.clear();
    for (Registered& r : registered) {
        if (r.release) {
            r.release(r.factory);
        } else {
            r.factory->clear();
            delete r.factory;
        }
    }
    registered.clear();
    factories.clear();
    listeners.clear();
}

void Factory::registerFactory(NodletFactory* factory, Role role, std::function<void(NodletFactory*)> release,
                              const FactorySource* host)
{
    factories.push_back(factory);
    // The role is kept as a string of its own because FactoryRole is just a view of text owned
    // elsewhere.
    registered.push_back({factory, std::string(role.name()), std::move(release), host});
    addFactory(factory);
}

void Factory::buildSource(const char* line, const FactorySource& source, Role role, bool pluginHost)
{
    Log::info("%s", line);
    if (!source.make)
        return;
    // The host pointer marks a plug-in factory for the refresh commands. Other sources store null
    // and are passed over by them, apart from the group factory, which is found by its role.
    if (NodletFactory* f = source.make())
        registerFactory(f, role, source.release, pluginHost ? &source : nullptr);
}

void Factory::buildDevices(const char* line, const FactoryDeviceSource& source, Role role,
                           DeviceEntryTable (*table)(const std::vector<FactoryDevice>&))
{
    Log::info("%s", line);
    if (!source.make)
        return;
    std::vector<FactoryDevice> devices;
    if (source.devices)
        devices = source.devices();
    // The factory is made even when the device list is empty; it then gets an empty table. With no
    // release given, the destructor clears and deletes it.
    if (NodletFactory* f = source.make(table(devices)))
        registerFactory(f, role, nullptr);
}

void Factory::copyAliases(NodletFactory* factory, const FactorySource& source, bool replaceOld)
{
    if (!factory || !source.aliases)
        return;
    // Drops this factory's old aliases first, so an id it no longer accepts stops resolving, while
    // those of other factories stay. erase returns the next iterator, which keeps the loop valid.
    if (replaceOld) {
        for (auto it = aliasMap.begin(); it != aliasMap.end();)
            it = it->second.factory == factory ? aliasMap.erase(it) : std::next(it);
    }
    for (auto& [id, alias] : source.aliases(factory))
        aliasMap[id] = alias;
}

DeviceEntryTable Factory::audioDeviceTable(const std::vector<FactoryDevice>& devices)
{
    DeviceEntryTable table;
    // The counters number offered devices per kind, while the table value is the position in the
    // full list. Offered output, refused output, offered duplex, offered output give AudioOutput_0
    // at 0, AudioDuplex_0 at 2 and AudioOutput_1 at 3.
    int counters[3] = {0, 0, 0};
    for (size_t i = 0; i < devices.size(); ++i) {
        const FactoryDevice& d = devices[i];
        if (!d.offered || d.kind < 0 || d.kind > 2)
            continue;
        static const char* const ids[] = {"AudioInput_%d", "AudioOutput_%d", "AudioDuplex_%d"};
        static const char* const levels[] = {"Input\t", "Output\t", "Duplex\t"};
        FactoryEntry e(formatId(ids[d.kind], counters[d.kind]++), d.name,
                       std::string("Audio Devices\t") + levels[d.kind] + d.name);
        table[e] = static_cast<int32_t>(i);
    }
    return table;
}

DeviceEntryTable Factory::rewireDeviceTable(const std::vector<FactoryDevice>& devices)
{
    DeviceEntryTable table;
    for (size_t i = 0; i < devices.size(); ++i) {
        const FactoryDevice& d = devices[i];
        // The device name itself is the type id, with no counter. Offered devices of the same name
        // make the same key, and the last index stays.
        if (d.offered)
            table[FactoryEntry(d.name, d.name, "ReWire Devices\t" + d.name)] = static_cast<int32_t>(i);
    }
    return table;
}

DeviceEntryTable Factory::slaveDeviceTable(const std::vector<FactoryDevice>& devices)
{
    DeviceEntryTable table;
    // Numbers devices as audioDeviceTable does, under slave ids: the first offered duplex device
    // becomes SlaveDuplex_0, the id newInstance falls back to in slave mode.
    int counters[3] = {0, 0, 0};
    for (size_t i = 0; i < devices.size(); ++i) {
        const FactoryDevice& d = devices[i];
        if (!d.offered || d.kind < 0 || d.kind > 2)
            continue;
        static const char* const ids[] = {"SlaveInput_%d", "SlaveOutput_%d", "SlaveDuplex_%d"};
        static const char* const levels[] = {"Slave Devices\tInput\t", "Slave Devices\tOutput\t",
                                             "ReWire Device\t"};
        FactoryEntry e(formatId(ids[d.kind], counters[d.kind]++), d.name, levels[d.kind] + d.name);
        table[e] = static_cast<int32_t>(i);
    }
    return table;
}

NodletFactory* Factory::getFactory(Role role) const
{
    // Searches in registration order, so the first factory of a role is the one returned.
    for (const Registered& r : registered)
        if (r.role == role.name())
            return r.factory;
    return nullptr;
}

const FactoryEntry* Factory::findEntry(const std::string& typeId) const
{
    auto it = entryMap.find(typeId);
    return it == entryMap.end() ? nullptr : &it->second;
}

void Factory::addFactory(NodletFactory* factory)
{
    if (!factory)
        return;
    std::vector<FactoryEntry> list;
    factory->list(list);
    for (const FactoryEntry& e : list) {
        // emplace leaves an existing key alone, which is what lets an earlier factory keep its
        // type id; assignment would hand the id to the latest one.
        entryMap.emplace(e.typeId, e);
        factoryMap.emplace(e, factory);
    }
}

void Factory::addEntry(NodletFactory* factory, const FactoryEntry& entry)
{
    entryMap[entry.typeId] = entry;
    factoryMap[entry] = factory;
    const std::vector<FactoryEntry> one{entry};
    // Walks the listener list itself, so a listener must not subscribe or unsubscribe anyone from
    // inside the callback.
    for (FactoryListener* l : listeners)
        l->entriesAdded(one);
}

void Factory::removeEntry(const FactoryEntry& entry)
{
    auto it = entryMap.find(entry.typeId);
    if (it != entryMap.end()) {
        entryMap.erase(it);
        factoryMap.erase(entry);
    }
    const std::vector<FactoryEntry> one{entry};
    for (FactoryListener* l : listeners)
        l->entriesRemoved(one);
}

void Factory::syncEntries(NodletFactory* factory, const std::vector<FactoryEntry>& former,
                          const std::vector<FactoryEntry>& current)
{
    const std::set<FactoryEntry> before(former.begin(), former.end());
    const std::set<FactoryEntry> after(current.begin(), current.end());
    // Removals must come first, because removeEntry finds entries by type id. If type X moves from
    // palette path A to B, the old and new entries differ; adding first and removing second would
    // take the new X out of entryMap. Entries that differ only in display name, extra text or flag
    // count as unchanged.
    for (const FactoryEntry& e : before)
        if (!after.count(e))
            removeEntry(e);
    for (const FactoryEntry& e : after)
        if (!before.count(e))
            addEntry(factory, e);
}

void Factory::rescanFactory(NodletFactory* factory, bool fromScratch)
{
    std::vector<FactoryEntry> former, current;
    // The former list has to be taken before the factory re-reads its modules, since it is the
    // only record of what was offered.
    factory->list(former);
    if (fromScratch)
        factory->reloadPath();
    else
        factory->rescan();
    factory->list(current);
    syncEntries(factory, former, current);
}

void Factory::refreshPluginFactories()
{
    // Loops over a copy, so the iteration does not depend on the registered list while factories
    // and listeners run. The copied host pointers still lead into builtFrom.
    for (const Registered& r : std::vector<Registered>(registered)) {
        if (!r.host)
            continue;
        std::vector<FactoryEntry> former, current;
        r.factory->list(former);
        r.factory->reloadPath();
        r.factory->list(current);
        // Aliases are replaced before syncEntries, so a listener told of the changes already finds
        // the new ones in place.
        copyAliases(r.factory, *r.host, true);
        syncEntries(r.factory, former, current);
    }
}

void Factory::refreshGroupFactories()
{
    if (NodletFactory* groups = getFactory(Role::Group))
        rescanFactory(groups, true);
}

void Factory::refreshPluginAndGroupFactories()
{
    for (const Registered& r : std::vector<Registered>(registered))
        if (r.host || r.role == Role::Group.name())
            rescanFactory(r.factory, false);
}

void Factory::removeFactoryEntries(NodletFactory* factory)
{
    // Works from what the factory lists now, so call this before the factory's list changes;
    // entries it has stopped listing would stay behind. Listeners get the whole list in one call.
    std::vector<FactoryEntry> list;
    factory->list(list);
    for (const FactoryEntry& e : list) {
        entryMap.erase(e.typeId);
        factoryMap.erase(e);
    }
    for (FactoryListener* l : listeners)
        l->entriesRemoved(list);
}

void Factory::addFactoryEntries(NodletFactory* factory)
{
    std::vector<FactoryEntry> list;
    factory->list(list);
    for (const FactoryEntry& e : list) {
        // Assignment, unlike the emplace in addFactory, lets this factory take over a type id that
        // is already present.
        entryMap[e.typeId] = e;
        factoryMap[e] = factory;
    }
    for (FactoryListener* l : listeners)
        l->entriesAdded(list);
}

void Factory::getEntries(std::vector<FactoryEntry>& out) const
{
    // The map is keyed by entry, so walking it gives the entry ordering without a sort.
    for (const auto& [entry, factory] : factoryMap)
        out.push_back(entry);
}

void Factory::addListener(FactoryListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void Factory::removeListener(FactoryListener* listener)
{
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase(it);
}

std::string Factory::renewUID(const std::string& uid) const
{
    std::string copy = uid;
    // An empty uid, or one that no live module holds, comes back unchanged, so renewing the same
    // free uid twice does no harm.
    if (!copy.empty() && findNodletByUID(copy))
        makeUID(copy);
    return copy;
}

void Factory::tellCreated(const std::string& typeId)
{
    if (uncounted > 0)
        return;
    for (FactoryListener* l : listeners)
        l->nodletCreated(typeId);
}

Nodlet* Factory::handOut(Nodlet* module, const std::string& uidCopy)
{
    // Reports the type id the module itself gives, which may differ from the one requested.
    // Listeners hear of it before the uid is set.
    tellCreated(module->getTypeId());
    if (!uidCopy.empty())
        module->setUID(uidCopy);
    return module;
}

// Expects a uid that has already been through renewUID. The placeholder keeps the requested type
// id and is not reported to listeners.
UnknownNodlet* Factory::unknown(NodletContext* context, const std::string& typeId, const std::string& uid)
{
    auto* module = new UnknownNodlet(typeId);
    module->setContext(context);
    if (!uid.empty())
        module->setUID(uid);
    return module;
}

Nodlet* Factory::newInstance(NodletContext* context, const std::string& typeId, const std::string& uid)
{
    const std::string uidCopy = renewUID(uid);

    auto entry = entryMap.find(typeId);
    if (entry != entryMap.end()) {
        Nodlet* module = nullptr;
        auto served = factoryMap.find(entry->second);
        if (served != factoryMap.end()) {
            module = served->second->create(context, typeId);
            if (!module)
                return nullptr;
        } else {
            // The id has an entry but no factory behind it, so a placeholder takes the module's
            // place and goes on through the steps below.
            Log::error("2-newInstance nothing found for type: %s returning unknown", typeId.c_str());
            module = new UnknownNodlet(typeId);
            module->setContext(context);
        }
        if (context && context->isOffline() && !module->hasFlags(Nodlet::FlagOffline)) {
            // The module has no other owner yet, so it is deleted before the throw; the caller
            // gets only the exception.
            delete module;
            throw InstantiationException(kOfflineRefusal);
        }
        return handOut(module, uidCopy);
    }

    // Device types of another machine or mode: the kind that exists here.
    // A substitute missing from the registry ends in a placeholder, never in
    // another round of substitution.
    auto substitute = [&](const char* replacement, const std::string& withUID) -> Nodlet* {
        // The replacement must be in entryMap, so the nested newInstance takes the branch above
        // and cannot substitute again.
        if (!entryMap.count(replacement))
            return unknown(context, typeId, uidCopy);
        return newInstance(context, replacement, withUID);
    };
    // A saved "AudioOutput_3" that is not offered here becomes AudioDuplex_0, or SlaveDuplex_0 in
    // slave mode, and keeps its uid.
    if (contains(typeId, "AudioOutput_"))
        return substitute(slaveMode ? "SlaveDuplex_0" : "AudioDuplex_0", uidCopy);
    if (contains(typeId, "AudioDuplex_")) {
        if (slaveMode)
            return substitute("SlaveDuplex_0", uidCopy);
        return unknown(context, typeId, uidCopy);
    }
    // The substitute gets an empty uid and so keeps its own, whereas the placeholder used when
    // AudioDuplex_0 is absent still takes the saved one.
    if (contains(typeId, "SlaveDuplex_"))
        return substitute("AudioDuplex_0", std::string());

    auto alias = aliasMap.find(typeId);
    if (alias != aliasMap.end()) {
        // The factory is asked for the target id, but a failed creation leaves a placeholder under
        // the id that was requested.
        Nodlet* module = alias->second.factory ? alias->second.factory->create(context, alias->second.targetTypeId)
                                               : nullptr;
        if (!module) {
            module = new UnknownNodlet(typeId);
            module->setContext(context);
        }
        if (!uidCopy.empty())
            module->setUID(uidCopy);
        return module;
    }

    Log::error("1-newInstance nothing found for type: %s returning unknown", typeId.c_str());
    return unknown(context, typeId, uidCopy);
}

Nodlet* Factory::buildByName(const std::string& deviceName, const std::string& uid,
                             const std::function<Nodlet*(NodletFactory*)>& create)
{
    const std::string uidCopy = renewUID(uid);
    auto factoryOf = [&](const FactoryEntry& e) -> NodletFactory* {
        auto it = factoryMap.find(e);
        return it == factoryMap.end() ? nullptr : it->second;
    };

    Nodlet* module = nullptr;
    // Entries are visited in type id order and the first match settles this pass, even if its
    // factory returns null. The extra text is searched only when the first pass has produced no
    // module.
    for (const auto& [id, e] : entryMap) {
        if (e.displayName != deviceName)
            continue;
        if (NodletFactory* f = factoryOf(e))
            module = create(f);
        break;
    }
    if (!module) {
        for (const auto& [id, e] : entryMap) {
            if (e.extra != deviceName)
                continue;
            if (NodletFactory* f = factoryOf(e))
                module = create(f);
            break;
        }
    }
    return module ? handOut(module, uidCopy) : nullptr;
}

Nodlet* Factory::buildNodlet(NodletContext* context, const std::string& deviceName, const std::string& savedTypeId,
                             const std::string& uid, int flag)
{
    // Differs from buildNodletKeepUID in the factory call alone, createDevice with the flag
    // instead of createNamed; the search and uid handling are shared.
    return buildByName(deviceName, uid, [&](NodletFactory* f) {
        return f->createDevice(context, deviceName, savedTypeId, flag);
    });
}

Nodlet* Factory::buildNodletKeepUID(NodletContext* context, const std::string& deviceName,
                                    const std::string& savedTypeId, const std::string& uid)
{
    return buildByName(deviceName, uid,
                       [&](NodletFactory* f) { return f->createNamed(context, deviceName, savedTypeId); });
}

Nodlet* Factory::substituteDevice(NodletContext* context, const std::string& savedTypeId, const std::string& uid)
{
    if (slaveMode || (!contains(savedTypeId, "AudioDuplex_") && !contains(savedTypeId, "AudioOutput_")))
        return nullptr;
    NodletFactory* devices = getFactory(Role::AudioDevice);
    const std::string uidCopy = renewUID(uid);
    Nodlet* module = devices ? devices->createDefault(context) : nullptr;
    return module ? handOut(module, uidCopy) : nullptr;
}

bool Factory::getDeviceInfo(const std::string& typeId, int32_t& available, int32_t& direction) const
{
    auto entry = entryMap.find(typeId);
    // When no factory offers the id, available and direction are left untouched, so read them only
    // after a true result.
    if (entry == entryMap.end())
        return false;
    auto served = factoryMap.find(entry->second);
    return served != factoryMap.end() && served->second->getDeviceInfo(typeId, available, direction);
}

UnknownNodlet* Factory::makeUnknown(NodletContext* context, const std::string& typeId, const std::string& uid)
{
    return unknown(context, typeId, renewUID(uid));
}

} // namespace tarvik
