// The class-wide part of MIDIDriver: the client, the port registry and the
// notification procedure.
#include "devices/midi/MIDIDriver.h"

#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "model/context/InstanceEvent.h"
#include "platform/midi/PMIDIBackend.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

// The maps share one key, the device id. ports holds the service's ports and our virtual ones;
// endpoints holds the service's alone, virtualEndpoints and virtualDrivers ours alone. teardown
// empties the maps but leaves nextId and config as they are, so ids handed out after a second
// createClient do not repeat old ones.
struct Registry {
    std::mutex lock;  // "MIDIReg"
    MIDIDriver::Config config;
    bool initialised = false;
    bool client = false;
    std::string serviceName;
    int32_t nextId = 0;
    std::map<int32_t, MIDIPortInfo> ports;
    std::map<int32_t, PMIDIEndpoint> endpoints;
    std::map<int32_t, PMIDIEndpoint> virtualEndpoints;
    std::map<int32_t, std::unique_ptr<MIDIDriver>> virtualDrivers;
};

// A function-local static is built on first use and its construction is thread-safe, so a call
// from another file's static initialiser finds it ready.
Registry& reg()
{
    static Registry r;
    return r;
}

// An event noted while the registry lock is held and delivered once it is released. For added and
// removed ports the name stays empty and the id alone travels.
struct Post {
    InstanceEvent::Kind kind;
    int32_t id;
    std::string name;
};

// Instance events reach the first registered instance; none while there is
// no instance.
void post(const Post& p)
{
    DeviceManager* manager = DeviceManager::existing();
    NodletInstance* instance = manager ? manager->firstInstanceAnyThread() : nullptr;
    if (!instance)
        return;
    // The text field is used as a binary record: the id's raw bytes first, then the name. A name
    // longer than the remaining room is cut, and the last byte of the field is not written here.
    InstanceEvent event;
    std::memcpy(event.text, &p.id, sizeof p.id);
    const size_t room = sizeof event.text - sizeof p.id - 1;
    const size_t n = p.name.size() < room ? p.name.size() : room;
    std::memcpy(event.text + sizeof p.id, p.name.data(), n);
    instance->pushEvent(p.kind, &event);
}

// max counts bytes, not characters.
std::string cut(const std::string& text, size_t max)
{
    return text.size() <= max ? text : text.substr(0, max);
}

// False when the endpoint has no readable properties or carries no unique id; out is then left
// untouched.
bool uniqueIdOf(PMIDIBackend* backend, PMIDIEndpoint endpoint, int32_t& out)
{
    PMIDIEndpointProperties p;
    if (!backend->properties(endpoint, p) || !p.hasUniqueId)
        return false;
    out = p.uniqueId;
    return true;
}

// Sets the endpoint's unique id to base + k, moving the base on by 32 while
// the id is taken; gives up after a bounded number of tries (a service
// that refuses every id must not hang start-up).
void assignUniqueId(PMIDIBackend* backend, PMIDIEndpoint endpoint, int32_t offset)
{
    Registry& r = reg();
    for (int attempt = 0; attempt < MIDIDriver::kUniqueIdAttempts; ++attempt) {
        if (backend->setUniqueId(endpoint, r.config.uniqueIdBase + offset))
            return;
        // The moved base stays in the shared config, so ports made later start from it and isOwn
        // compares against it. With base B and offset 3 the tries are B+3, B+35, B+67 and so on.
        r.config.uniqueIdBase += 32;
    }
    Log::error("Unable to give the virtual MIDI port a unique id");
}

// Runs with the registry lock already held by createClient, so it touches the maps directly and
// must not call the locking lookups. k counts from 0 within one direction. A port that cannot be
// made still gets an id, an entry marked as not working and a driver with endpoint 0.
void createVirtual(PMIDIBackend* backend, bool destination, int k)
{
    Registry& r = reg();
    const std::vector<std::string>& names =
        destination ? r.config.virtualDestinationNames : r.config.virtualSourceNames;
    std::string name;
    // The configured count may exceed the names given. With two names and a count of three, k = 2
    // has no name and becomes the client name followed by 3.
    if (size_t(k) < names.size()) {
        name = names[size_t(k)];
    } else {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%s %d", r.config.clientName.c_str(), k + 1);
        name = buf;
    }
    name = cut(name, 62);
    const int32_t id = r.nextId++;
    // Directions are seen from the program: other programs send to our virtual destination, so it
    // is an input here, and our virtual source is an output.
    r.ports[id] = MIDIPortInfo{"virtual", name, destination ? 1 : 0, destination ? 0 : 1, id, true};
    auto driver = std::make_unique<MIDIDriver>(destination);
    // The service keeps the driver's address as the context for readProc. Moving the unique_ptr
    // into the map later does not move the object, so that address stays valid.
    const PMIDIEndpoint e = destination ? backend->createVirtualDestination(name, &MIDIDriver::readProc, driver.get())
                                        : backend->createVirtualSource(name);
    if (!e) {
        Log::error(destination ? "Error creating virtual destination!" : "Error creating virtual source!");
        r.ports[id].working = false;
    } else {
        // Destinations take the first offsets and sources follow them. With two destinations,
        // source k = 1 gets offset 3. isOwn repeats this layout, so both must change together.
        assignUniqueId(backend, e, destination ? k : r.config.numVirtualDestinations + k);
    }
    driver->setVirtualEndpoint(e);
    r.virtualEndpoints[id] = e;
    r.virtualDrivers[id] = std::move(driver);
}

// Tells whether a unique id belongs to one of our virtual ports of that direction, by the offsets
// createVirtual uses and the present base. The caller holds the registry lock.
bool isOwn(int32_t uniqueId, bool isSource)
{
    const Registry& r = reg();
    const int32_t base = r.config.uniqueIdBase;
    if (isSource) {
        for (int k = 0; k < r.config.numVirtualSources; ++k)
            if (uniqueId == base + r.config.numVirtualDestinations + k)
                return true;
    } else {
        for (int k = 0; k < r.config.numVirtualDestinations; ++k)
            if (uniqueId == base + k)
                return true;
    }
    return false;
}

// Finds the device id of a service port, or -1; virtual ports are not searched. The caller holds
// the registry lock. Where the endpoint has a unique id, that alone decides; the name is compared
// just for endpoints without one, and the lowest matching id wins.
int32_t findEndpointId(PMIDIBackend* backend, PMIDIEndpoint endpoint)
{
    Registry& r = reg();
    int32_t uid = 0;
    if (uniqueIdOf(backend, endpoint, uid)) {
        for (const auto& [id, e] : r.endpoints) {
            int32_t other = 0;
            if (e && uniqueIdOf(backend, e, other) && other == uid)
                return id;
        }
        // No fallback to the name here: two devices of the same model can share a name, and the
        // wrong one would be removed or renamed.
        return -1;
    }
    const std::string name = MIDIDriver::getEndpointName(endpoint);
    for (const auto& [id, e] : r.endpoints)
        if (e && MIDIDriver::getEndpointName(e) == name)
            return id;
    return -1;
}

} // namespace

// The settings are read by the next createClient; ports already made are not changed.
void MIDIDriver::configure(const Config& config)
{
    std::lock_guard<std::mutex> g(reg().lock);
    reg().config = config;
    // The count is raised to the number of names, so no name is left out: three names with a count
    // of 1 give three ports. A negative count without names becomes 0.
    reg().config.numVirtualDestinations = int(config.virtualDestinationNames.size()) > config.numVirtualDestinations
                                              ? int(config.virtualDestinationNames.size())
                                              : config.numVirtualDestinations;
    reg().config.numVirtualSources = int(config.virtualSourceNames.size()) > config.numVirtualSources
                                         ? int(config.virtualSourceNames.size())
                                         : config.numVirtualSources;
}

MIDIDriver::Config MIDIDriver::virtualPortConfig(const std::string& clientName, int count)
{
    Config c;
    c.clientName = clientName;
    for (int k = 0; k < count; ++k) {
        char buf[80];
        // The number is padded to two places, so port 1 has two spaces before its digit and port
        // 10 has one.
        std::snprintf(buf, sizeof buf, "%s %2d", clientName.c_str(), k + 1);
        c.virtualDestinationNames.push_back(buf);
        c.virtualSourceNames.push_back(buf);
    }
    c.numVirtualDestinations = c.numVirtualSources = count < 0 ? 0 : count;
    return c;
}

MIDIDriver::Config MIDIDriver::config()
{
    std::lock_guard<std::mutex> g(reg().lock);
    return reg().config;
}

// The lock is held for the whole build, so a notification arriving on the service's thread waits
// and then sees a complete registry. Numbering runs on through the groups: from 0, two
// destinations get 0 and 1, one source gets 2 and the first virtual port gets 3.
void MIDIDriver::createClient()
{
    Registry& r = reg();
    PMIDIBackend* backend = PMIDIBackend::installed();
    std::lock_guard<std::mutex> g(r.lock);
    if (r.initialised)
        return;
    // Set before the client is opened, so a failed attempt also counts as initialised and is not
    // repeated until teardown. The registry then stays empty and notifyProc ignores what it is
    // told.
    r.initialised = true;
    Log::info("using MIDI Client name: %s", r.config.clientName.c_str());
    if (!backend->openClient(r.config.clientName, &MIDIDriver::notifyProc)) {
        Log::error("unable to create MIDIClient!!!");
        r.client = false;
        return;
    }
    r.client = true;
    r.serviceName = backend->serviceName();
    const std::vector<PMIDIEndpoint> destinations = backend->destinations();
    const std::vector<PMIDIEndpoint> sources = backend->sources();
    for (PMIDIEndpoint e : destinations) {
        const int32_t id = r.nextId++;
        // An empty endpoint is recorded too and uses up an id. endpoint() returns 0 for it, the
        // same answer as for an unknown id.
        r.endpoints[id] = e;
        if (e) {
            r.ports[id] = MIDIPortInfo{r.serviceName, getEndpointName(e), 0, 1, id, true};
        } else {
            Log::error("Detected non-working MIDI Destination");
            r.ports[id] = MIDIPortInfo{r.serviceName, "Non working", 0, 1, id, false};
        }
    }
    for (PMIDIEndpoint e : sources) {
        const int32_t id = r.nextId++;
        r.endpoints[id] = e;
        if (e) {
            r.ports[id] = MIDIPortInfo{r.serviceName, getEndpointName(e), 1, 0, id, true};
        } else {
            Log::error("Detected non-working MIDI Source");
            r.ports[id] = MIDIPortInfo{r.serviceName, "Non working", 1, 0, id, false};
        }
    }
    for (int k = 0; k < r.config.numVirtualDestinations; ++k)
        createVirtual(backend, true, k);
    for (int k = 0; k < r.config.numVirtualSources; ++k)
        createVirtual(backend, false, k);
}

bool MIDIDriver::isInitialised()
{
    std::lock_guard<std::mutex> g(reg().lock);
    return reg().initialised;
}

// Calling it twice is harmless: the second call finds empty maps and no client.
void MIDIDriver::teardown()
{
    Registry& r = reg();
    PMIDIBackend* backend = PMIDIBackend::installed();
    std::map<int32_t, std::unique_ptr<MIDIDriver>> drivers;
    {
        std::lock_guard<std::mutex> g(r.lock);
        r.virtualEndpoints.clear();
        r.endpoints.clear();
        // The drivers are moved out under the lock, so no lookup can find them any more while they
        // are destroyed below.
        drivers.swap(r.virtualDrivers);
        r.ports.clear();
        r.initialised = false;
    }
    // Outside the lock: the service's thread may be in notifyProc.
    drivers.clear();
    // The client is closed after the virtual drivers are gone.
    if (r.client)
        backend->closeClient();
    r.client = false;
}

// A copy in ascending id order; later notifications do not change it.
std::vector<MIDIPortInfo> MIDIDriver::portInfos()
{
    std::lock_guard<std::mutex> g(reg().lock);
    std::vector<MIDIPortInfo> out;
    for (const auto& [id, info] : reg().ports)
        out.push_back(info);
    return out;
}

bool MIDIDriver::portInfo(int32_t id, MIDIPortInfo& out)
{
    std::lock_guard<std::mutex> g(reg().lock);
    auto it = reg().ports.find(id);
    if (it == reg().ports.end())
        return false;
    out = it->second;
    return true;
}

// 0 for an unknown id and also for a virtual port, whose endpoint is kept in another map.
PMIDIEndpoint MIDIDriver::endpoint(int32_t id)
{
    std::lock_guard<std::mutex> g(reg().lock);
    auto it = reg().endpoints.find(id);
    return it == reg().endpoints.end() ? 0 : it->second;
}

// The registry keeps ownership. The pointer stays valid until teardown, since nothing else removes
// a virtual driver.
MIDIDriver* MIDIDriver::virtualDriver(int32_t id)
{
    std::lock_guard<std::mutex> g(reg().lock);
    auto it = reg().virtualDrivers.find(id);
    return it == reg().virtualDrivers.end() ? nullptr : it->second.get();
}

int32_t MIDIDriver::uniqueIdBase()
{
    std::lock_guard<std::mutex> g(reg().lock);
    return reg().config.uniqueIdBase;
}

// The id the next port will get; reading it reserves nothing.
int32_t MIDIDriver::nextId()
{
    std::lock_guard<std::mutex> g(reg().lock);
    return reg().nextId;
}

// Takes no lock, because createClient and notifyProc call it while holding the registry's mutex,
// which is not recursive. Empty when the service gives no properties.
std::string MIDIDriver::getEndpointName(PMIDIEndpoint endpoint)
{
    PMIDIEndpointProperties p;
    if (!PMIDIBackend::installed()->properties(endpoint, p))
        return std::string();
    // A part longer than 63 bytes is left out whole, not cut. Name "Port 1", manufacturer "Maker"
    // and model "X2" give "Port 1 Maker X2".
    auto fits = [](const std::string& s) { return s.size() <= 63 ? s : std::string(); };
    std::string result = fits(p.name);
    if (!fits(p.manufacturer).empty())
        result += " " + p.manufacturer;
    if (!fits(p.model).empty())
        result += " " + p.model;
    int32_t useDisplayName = 0;
    readConfigIntValue("MIDI.useDisplayName", useDisplayName);
    // The display name replaces the assembled text entirely; an empty one leaves that text
    // standing.
    if (useDisplayName != 0 && !p.displayName.empty())
        result = cut(p.displayName, 255);
    return result;
}

// Each case adds at most one event. The early returns leave the function with nothing posted, and
// the lock guard releases the registry on those paths too.
void MIDIDriver::notifyProc(const PMIDINotification& n)
{
    Registry& r = reg();
    PMIDIBackend* backend = PMIDIBackend::installed();
    std::vector<Post> posts;
    {
        std::lock_guard<std::mutex> g(r.lock);
        if (!r.client || !n.endpoint)
            return;
        // Used in the log lines alone.
        const int childType = n.isSource ? 2 : 3;
        switch (n.kind) {
        case PMIDINotification::Added: {
            int32_t uid = 0;
            const bool hasUid = uniqueIdOf(backend, n.endpoint, uid);
            if (hasUid && isOwn(uid, n.isSource))
                return;
            // Catches one of our own ports that went without a unique id, which the test above
            // cannot recognise.
            for (const auto& [id, e] : r.virtualEndpoints)
                if (e == n.endpoint)
                    return;
            const std::string name = getEndpointName(n.endpoint);
            // A port without a unique id has nothing to compare, so it is added without this
            // duplicate test.
            if (hasUid) {
                for (const auto& [id, e] : r.endpoints) {
                    int32_t other = 0;
                    if (e && uniqueIdOf(backend, e, other) && other == uid) {
                        Log::info("%s (%d) already there!?!", name.c_str(), childType);
                        return;
                    }
                }
            }
            const int32_t id = r.nextId;
            r.ports[id] = MIDIPortInfo{r.serviceName, name, n.isSource ? 1 : 0, n.isSource ? 0 : 1, id, true};
            r.endpoints[id] = n.endpoint;
            posts.push_back(Post{InstanceEvent::MIDIDeviceAdded, id, std::string()});
            ++r.nextId;
            Log::info("%s (%d) added", name.c_str(), childType);
            break;
        }
        case PMIDINotification::Removed: {
            const int32_t id = findEndpointId(backend, n.endpoint);
            if (id < 0)
                return;
            // The name is copied for the log before the entry is erased. By the time the event
            // arrives, portInfo no longer knows the id.
            const std::string name = r.ports.count(id) ? r.ports[id].name : std::string();
            posts.push_back(Post{InstanceEvent::MIDIDeviceRemoved, id, std::string()});
            r.ports.erase(id);
            r.endpoints.erase(id);
            Log::info("%s (%d) removed", name.c_str(), childType);
            break;
        }
        case PMIDINotification::Renamed: {
            Log::info("MIDI endpoint name changed on Destination or Source");
            int32_t found = -1;
            // Our own ports are matched by handle first, since findEndpointId searches the
            // service's ports alone.
            for (const auto& [id, e] : r.virtualEndpoints)
                if (e == n.endpoint)
                    found = id;
            if (found < 0)
                found = findEndpointId(backend, n.endpoint);
            if (found < 0)
                return;
            const std::string name = getEndpointName(n.endpoint);
            // An empty name, as when the properties cannot be read, leaves the stored one in
            // place.
            if (name.empty())
                return;
            r.ports[found].name = name;
            posts.push_back(Post{InstanceEvent::MIDIDeviceRenamed, found, name});
            break;
        }
        }
    }
    // A receiver that calls a registry lookup from here would block on the mutex if it were still
    // held.
    for (const Post& p : posts)
        post(p);
}

} // namespace tarvik
