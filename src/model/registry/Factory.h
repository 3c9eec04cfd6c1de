#pragma once
#include "model/registry/FactoryEntry.h"
#include "model/registry/FactorySetup.h"
#include "model/registry/NodletFactory.h"
#include "util/Singleton.h"

#include <map>
#include <string>
#include <vector>

namespace tarvik {

class FactoryListener;
class Nodlet;
class NodletContext;
class UnknownNodlet;

// The module registry: gathers every NodletFactory in a fixed order, maps
// type ids (and aliases of older ids) to entries and factories, creates
// modules by type id (devices also by device name) and tells its listeners
// when the offer changes or a module was made. A type it cannot resolve
// becomes an UnknownNodlet.
//
// GUI thread only; no lock. Built by the first instance() from the setup
// given to setSetup() and deleted by the application at exit (destroy()).
// Modules handed back belong to the caller.
class Factory : public Singleton<Factory> {
    friend class Singleton<Factory>;

public:
    using Role = FactoryRole;

    // What the next build uses; FactorySetup::standard() until set. GUI
    // thread, before instance().
    static void setSetup(FactorySetup setup);
    static FactorySetup& setup();

    // Registers a factory's list while the registry is built: the first
    // factory to offer a type id keeps it. Tells no listener.
    void addFactory(NodletFactory* factory);
    // Offers one more type (replacing an entry of that id) and tells the
    // listeners.
    void addEntry(NodletFactory* factory, const FactoryEntry& entry);
    // Withdraws one type; the listeners are told even when it was unknown.
    void removeEntry(const FactoryEntry& entry);
    // Applies the difference between a factory's former and current lists.
    void syncEntries(NodletFactory* factory, const std::vector<FactoryEntry>& former,
                     const std::vector<FactoryEntry>& current);

    // The main window's re-scan commands.
    void refreshPluginFactories();
    void refreshGroupFactories();
    void refreshPluginAndGroupFactories();

    // Withdraw, then offer again, everything one factory lists (around its
    // clearCaches after a sorting option changed).
    void removeFactoryEntries(NodletFactory* factory);
    void addFactoryEntries(NodletFactory* factory);

    // Appends every offered entry in the entry ordering.
    void getEntries(std::vector<FactoryEntry>& out) const;
    // Subscribes once; listeners are not owned.
    void addListener(FactoryListener* listener);
    // A listener that goes away (the canvas window) takes itself off.
    void removeListener(FactoryListener* listener);
    // While one lives, the modules made are not told to the listeners as
    // made: copies the program makes of modules that exist (a polyphony
    // adapter's voices) are no module the user made.
    class Uncounted {
    public:
        Uncounted() { ++Factory::instance()->uncounted; }
        ~Uncounted() { --Factory::instance()->uncounted; }
        Uncounted(const Uncounted&) = delete;
        Uncounted& operator=(const Uncounted&) = delete;
    };

    // Creates a module by type id: through its factory, the device
    // fallbacks, the alias table, or else a placeholder. A given uid that a
    // live module holds is replaced by a fresh one; an empty uid keeps the
    // module's own. Null when the type's factory answers null. Throws
    // InstantiationException (a factory's, or "This nodlet cannot be used in
    // offline mode" while the context renders offline).
    Nodlet* newInstance(NodletContext* context, const std::string& typeId, const std::string& uid);
    // The patch reader's device modules by device name (display name first,
    // then extra text); null when nothing matches.
    Nodlet* buildNodlet(NodletContext* context, const std::string& deviceName,
                        const std::string& savedTypeId, const std::string& uid, int flag);
    Nodlet* buildNodletKeepUID(NodletContext* context, const std::string& deviceName,
                               const std::string& savedTypeId, const std::string& uid);
    // The patch reader's stand-in for an audio device saved under a name no
    // device here has: the machine's default output device, with the saved
    // uid (renewed when taken). Null in slave mode, for other types, and when
    // there is no usable output device.
    Nodlet* substituteDevice(NodletContext* context, const std::string& savedTypeId, const std::string& uid);
    // The patch reader's question about a device port offered under the
    // type id (NodletFactory::getDeviceInfo of the factory offering it);
    // false when none is offered.
    bool getDeviceInfo(const std::string& typeId, int32_t& available, int32_t& direction) const;
    // The patch reader's placeholder for a saved type that cannot be made.
    UnknownNodlet* makeUnknown(NodletContext* context, const std::string& typeId, const std::string& uid);

    // Registered factories in order, and the one of a role (null if absent).
    const std::vector<NodletFactory*>& getFactories() const { return factories; }
    NodletFactory* getFactory(Role role) const;
    // The entry a type id stands for, or null.
    const FactoryEntry* findEntry(const std::string& typeId) const;
    bool isSlaveMode() const { return slaveMode; }

    // Entry ids made for device lists: "AudioDuplex_%d" (kind 2),
    // "AudioOutput_%d" (1), "AudioInput_%d" (0), one counter per kind over
    // offered devices only.
    static DeviceEntryTable audioDeviceTable(const std::vector<FactoryDevice>& devices);
    static DeviceEntryTable rewireDeviceTable(const std::vector<FactoryDevice>& devices);
    static DeviceEntryTable slaveDeviceTable(const std::vector<FactoryDevice>& devices);

private:
    Factory();
    ~Factory() override;

    struct Registered {
        NodletFactory* factory;
        std::string role;
        std::function<void(NodletFactory*)> release;
        // A plug-in host's aliases (null for every other factory).
        const FactorySource* host = nullptr;
    };

    void registerFactory(NodletFactory* factory, Role role, std::function<void(NodletFactory*)> release,
                         const FactorySource* host = nullptr);
    void buildSource(const char* line, const FactorySource& source, Role role, bool pluginHost = false);
    void buildDevices(const char* line, const FactoryDeviceSource& source, Role role,
                      DeviceEntryTable (*table)(const std::vector<FactoryDevice>&));
    void copyAliases(NodletFactory* factory, const FactorySource& source, bool replaceOld);
    void rescanFactory(NodletFactory* factory, bool fromScratch);
    std::string renewUID(const std::string& uid) const;
    Nodlet* buildByName(const std::string& deviceName, const std::string& uid,
                        const std::function<Nodlet*(NodletFactory*)>& create);
    UnknownNodlet* unknown(NodletContext* context, const std::string& typeId, const std::string& uid);
    void tellCreated(const std::string& typeId);
    // Tells the listeners of a made module and gives it the uid (if any).
    Nodlet* handOut(Nodlet* module, const std::string& uidCopy);

    std::map<FactoryEntry, NodletFactory*> factoryMap;
    std::map<std::string, FactoryEntry> entryMap;
    std::map<std::string, FactoryAlias> aliasMap;
    std::vector<NodletFactory*> factories;
    std::vector<FactoryListener*> listeners;
    std::vector<Registered> registered;
    FactorySetup builtFrom;
    int uncounted = 0;
    bool slaveMode = false;
};

} // namespace tarvik
