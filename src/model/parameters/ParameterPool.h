#pragma once
#include "model/parameters/ParameterLink.h"
#include "model/parameters/ParameterPoolGUI.h"
#include "model/parameters/RegisteredOwners.h"
#include "util/threads/MutexOLD.h"
#include "util/Singleton.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

class MutexLocker;
class NodletGroup;
class OSCRegistrationListener;
class Parameter;
class ParameterSource;

// The process-wide registry of parameter links. A link makes the listener
// follow the producer's value; the pool records it in its own vector (what
// its queries and the link windows see) and in the producer owner's link
// table (what the value walk follows and the patch writer saves), and keeps
// both in step. It refuses duplicates and cycles, because the value walk
// keeps no record of visited parameters.
//
// It also keeps the registered parameters (those offered for linking), tells
// the open link windows of every change, and tells the OSC layer when
// modules enter and leave, which is what makes them reachable over OSC.
//
// Threads: every operation may be called from any non-real-time thread. The
// pool guards its own tables with its recursive mutex "PPMutex"; callers
// never lock it. Windows and the OSC listener are called with it held (on
// the caller's thread), and may call back into the pool. The value walk
// itself never touches the pool.
class ParameterPool : public Singleton<ParameterPool> {
public:
    ~ParameterPool() override;

    // Registers, recursively, every module of the group; the group's own
    // parameters (its exports) only when it lies in another group. lock is
    // kept for callers of old: the pool locks itself either way.
    void registerGroup(NodletGroup* group, bool lock);
    // Registers the source's visible parameters and its OSC entries.
    void registerSource(ParameterSource* source);
    // Registers one parameter that appeared later; nothing when registered.
    void registerParameter(Parameter* parameter);
    // True when the source's first visible parameter is registered.
    bool hasParametersOf(ParameterSource* source);
    bool isRegistered(Parameter* parameter);
    // Appends the registered parameters: by owner UID (byte-wise, as when
    // the owner's first parameter was registered), then by id.
    void getRegisteredParameters(std::vector<Parameter*>& out);

    // Removes the source's links (both ends) and parameters; null is ignored.
    void unregisterSource(ParameterSource* source);
    // Unregisters, recursively, every module of the group; the group's own
    // source when includeSelf or when it lies in another group.
    void unregisterGroup(NodletGroup* group, bool includeSelf);
    // Removes every link in which this parameter object takes part, then
    // unregisters it. Call before deleting a single parameter.
    void unlinkParameter(Parameter* parameter);

    // Append the links whose producer's or listener's owner has the source's UID.
    void getLinksOf(ParameterSource* source, std::vector<ParameterLink>& out);
    // Append the links where a parameter with p's owner UID and p's id is
    // producer or listener (finds links of an object p replaced).
    void findLink(Parameter* parameter, std::vector<ParameterLink>& out);
    // A copy of all links in the order they were made.
    std::vector<ParameterLink> getLinks();

    // Adds a link window, replays every link to it in creation order and
    // answers its number (1 for the first window ever added).
    int32_t addListener(ParameterPoolGUI* window);
    void removeListener(ParameterPoolGUI* window);

    // Whether `to` can be reached from `from` along existing links (or is from).
    bool wouldCreateCycle(Parameter* from, Parameter* to);
    // Makes a link; false when refused (existing link, cycle, missing owner).
    // A refusal is shown unless quiet; a link made not quiet (the user's own)
    // marks the listener's patch modified. Every window but except is told.
    bool link(Parameter* producer, Parameter* listener, ParameterPoolGUI* except, bool quiet);
    // Removes a link, marking its patch modified; a pair not linked: nothing.
    void unlink(Parameter* producer, Parameter* listener, ParameterPoolGUI* except);

    // The OSC layer's registration listener (not owned), or null. Any thread.
    static void setOSCListener(OSCRegistrationListener* listener);
    static OSCRegistrationListener* getOSCListener();

private:
    // True when locker holds the pool's lock; otherwise logs
    // "ParameterPool::<caller> MutexLocker FAILED!" for the caller to give up.
    static bool locked(const MutexLocker& locker, const char* caller);
    friend class Singleton<ParameterPool>;
    ParameterPool();

    bool insertRegistered(Parameter* parameter);
    bool eraseRegistered(Parameter* parameter);
    void registerSourceLocked(ParameterSource* source);
    void unregisterSourceLocked(ParameterSource* source);
    void registerGroupLocked(NodletGroup* group);
    void unregisterGroupLocked(NodletGroup* group, bool includeSelf);
    void getLinksOfLocked(const std::string& uid, std::vector<ParameterLink>& out) const;
    bool wouldCreateCycleLocked(Parameter* from, Parameter* to) const;
    // Removes the link from its producer's table and the vector.
    void dropLink(const ParameterLink& link);
    // Adds a link to the vector / erases it from there, keeping the counts
    // of link ends below.
    void appendLink(const ParameterLink& link);
    void eraseLink(const ParameterLink& link);
    void countLinkEnds(const ParameterLink& link, int delta);
    // False when no link can name the source: most modules of a large patch
    // have none, and closing it then never walks the link vector per module.
    bool mayHaveLinks(const ParameterSource* source, const std::string& uid) const;
    void addParameterToWindows(Parameter* parameter, int flag);

    // The registered parameters by the owner they were registered with (its
    // UID as then, for the order of getRegisteredParameters), so that
    // unregistering a source never walks the whole registry; each with its
    // id as at registration.
    struct Registered {
        Parameter* parameter;
        int id;
    };
    struct Registration {
        std::string uid;
        std::vector<Registered> parameters;
    };
    std::unordered_map<const ParameterSource*, Registration> registeredBySource_;
    // Each registered parameter's owner as registered: what isRegistered asks.
    RegisteredOwners registeredOwners_;
    std::map<int32_t, ParameterPoolGUI*> windows_;
    int32_t windowCounter_ = 0;
    std::vector<ParameterLink> links_;
    // Link ends per owner and per owner UID (as when linked; UIDs are fixed
    // once a module is in a patch). Both are looked at, so a changed UID
    // costs a walk of the vector, never a link left behind.
    std::unordered_map<const ParameterSource*, uint32_t> linkEndsByOwner_;
    std::unordered_map<std::string, uint32_t> linkEndsByUID_;
    MutexOLD mutex_{"PPMutex", true};

    static inline std::atomic<OSCRegistrationListener*> oscListener_{nullptr};
};

} // namespace tarvik
