#pragma once
#include "model/context/GroupAccess.h"
#include "model/groups/GroupConnector.h"
#include "model/module/Link.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroupListener.h"
#include "model/presets/PresetValue.h"
#include "model/sync/SyncSource.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvik {

class SyncSourceManager;
class VirtualParameter;

// The sub-patch module: a module of its parent whose inside is a patch of
// its own. It owns its children (keyed by UID) and the links drawn inside
// it; its own pins are two GroupConnector modules inside it. A link names
// the group's own UID for the input pin module as producer and for the
// output pin module as listener. The top-level patch is a group too.
//
// Threads: everything runs on the GUI thread except process and
// processSample (the thread that evaluates the group) and the sync relay.
// linkNodlets, unlinkNodlets and setChannels take the instance's graph lock
// (never call them while holding it); nothing else takes a lock.
class NodletGroup : public Nodlet, public SyncSource, public GroupAccess {
public:
    enum GroupParameterId : int32_t { ParamSetAsCurrent = -10, ParamReadOnly = -11 };

    // A previous export whose id a replacement took over, with its stored
    // preset values by preset index (replaceExportedParameter).
    struct ReplacedExport {
        Parameter* parameter = nullptr;
        std::map<int32_t, PresetValue> presetValues;
    };
    using ReplacedExports = std::map<int32_t, ReplacedExport>;

    explicit NodletGroup(NodletGroup* parent);
    ~NodletGroup() override;

    // Makes groups known to the engine, the link pool and qualified names
    // (GroupAccess, NodletGroupAccess). The first group does it; start-up
    // may call it earlier. GUI thread.
    static void installAccess();

    bool init(NodletContext* context, DSPInfo* dsp) override;

    // Children
    // Adds the module under its UID (an existing entry is reused); null does
    // nothing. Tells the listeners (kind 0).
    void addNodlet(Nodlet* module);
    // Unlinks every link naming the UID, takes the child out of the map and
    // hands it to the caller (null when no child has the UID). prune also
    // removes the exports that forward to the child. When an unlink is
    // refused (graph lock failed) the child stays and null is returned.
    Nodlet* removeNodlet(const std::string& uid, bool lock, bool prune);
    Nodlet* getNodlet(const std::string& uid) const;
    // This group's children and, recursively, its subgroups'.
    bool hasNodlet(const std::string& uid) const;
    void getChildUIDs(std::vector<std::string>& out) const;
    const std::map<std::string, Nodlet*>& getChildMap() const { return children; }
    // The group's or any inner module's name contains the text.
    bool findByName(const std::string& text) const;
    // Closes every window inside (depth first); the shown ones are listed
    // with their rectangle remembered.
    void closeWindows(std::vector<Nodlet*>& reopen);

    // Links
    // Makes the connection of one link. Refusals log an error and answer
    // false without changing anything; so does a graph lock (lock true) that
    // cannot be taken. The lock is held only over the connection change.
    bool linkNodlets(const Link& link, bool lock);
    // Undoes the connection of a made link and erases its record. False,
    // with nothing changed, when the graph lock (asked for, or forced for a
    // listener without outputs) cannot be taken, or when one of two inner
    // modules no longer exists.
    bool unlinkNodlets(const Link& link, bool lock);
    // unlinkNodlets for each of the links, their records erased in one pass
    // over the group's list (a removal of many modules); the links it could
    // not undo stay, as there.
    void unlinkNodlets(const std::vector<Link>& doomed, bool lock);
    const std::vector<Link>& getLinks() const { return links; }
    // Room for more links, so a selection of thousands of cables built at
    // once does not grow the link tables step by step (each step rehashes
    // every link the group holds).
    void reserveLinks(size_t more);
    // Whether the group holds the link record, without reading the list.
    bool hasLink(const Link& link) const { return linkSet.count(link) != 0; }
    // How many of the group's links name the UID at either end.
    size_t linksNaming(const std::string& uid) const;
    // The parameter links of one parameter stay reachable beside the cables.
    using Nodlet::getLinks;
    // Puts the link records in the order they have in `order`; records it
    // does not list follow in their own order. The connections stay as
    // they are (records only, GUI thread).
    void orderLinksAs(const std::vector<Link>& order);
    // Appends every link of the range naming the UID at either end.
    static void getLinksOf(const std::vector<Link>& range, const std::string& uid,
                           std::vector<Link>& out);
    // How many link records the searches of link lists (getLinksOf, and
    // unlinkNodlets of one link looking for its record) have read so far.
    static uint64_t linkRecordsSearched();
    // Appends the listener unless listed; a listener leaves by itself when
    // it is deleted, and every listener is let go when the group is.
    void addListener(NodletGroupListener* listener);
    void removeListener(NodletGroupListener* listener);

    // Identity, sync and own parameters
    // The module type a group file gives the group (its "type" attribute, or
    // the group library's "com.tarvik.groups.<file name>") and the palette's
    // name for that type.
    void setTypeId(const std::string& id) { declare(id, getInstanceName()); }
    void setTypeName(const std::string& name) { declare(getTypeId(), name); }
    void setParentGroup(NodletGroup* parent) override;
    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }
    void parameterChanged(int id, Parameter* p) override;
    // Relays the transport the group follows to the modules that follow it;
    // without a source of its own, its followers get nothing.
    void connectListeners() override;
    // Number of direct children that follow a sync source.
    int32_t getSyncableChildCount() const;
    // A child became able to follow a sync source after it was added (a
    // plug-in asked for transport information): counted like one added so.
    void syncableChildAppeared() { incrementSyncable(); }

    // Processing, channels, settings (NodletGroupProcessing.cpp)
    // Rebuilds the group's connectors and both pin modules. Waits (10 ms
    // sleeps) until the group does not run, then rebuilds under the graph
    // lock; a group no block can reach yet (placed false: one being made,
    // which no group holds) is rebuilt at once, without the lock. Links
    // naming the group's UID must be unlinked before and linked again after
    // by the caller; readers are the listeners of those from its outputs.
    void setChannels(uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn, uint32_t midiOut,
                     uint32_t discreteIn, uint32_t discreteOut, uint32_t frequencyIn,
                     uint32_t frequencyOut, uint32_t magnitudeIn, uint32_t magnitudeOut, bool placed = true,
                     const std::vector<Nodlet*>& readers = {});
    using Nodlet::setChannels;
    // Every sink inside, subgroups included, to mode 0 / mode 2, quietly.
    void processSinks();
    void bypassSinks();
    // Points the input pin module at the group's inputs for this block or
    // step; answers the pin module lent to, or null (disabled, no inputs).
    GroupConnector* lendInputs(bool stepMode);
    GroupConnector* getInputPin() const { return inputPin; }
    GroupConnector* getOutputPin() const { return outputPin; }
    bool isProcessing() const { return processing.load(std::memory_order_acquire); }
    bool areChannelsSet() const { return channelsSet; }

    void process() override;
    void processSample() override;
    void nameConnectors() override;
    NodletRect getGeometry(size_t index) override;
    void prepareSave() override;
    void finishLoad() override;
    void acquire() override;
    void release() override;
    // Its members and pins too; the links go (the walk reads the cables).
    void leaveRegistries() override;
    void start() override;
    void stop() override;
    bool isEnabled() override;
    void setEnabled(bool on) override;
    void setProcessingMode(int32_t mode, bool notify) override;
    void beginSampleRun() override;
    void endSampleRun() override;
    void offlineChanged() override;
    void preDSPInfoChanged() override;
    bool resetDSPInfo(DSPInfo* dsp) override;
    void showGUI(WindowHandle* parent) override;
    bool hasFlags(int32_t mask) override;
    void configChanged(const std::string& key, const std::string& value) override;
    void sendParametersOSC() override;

    // Exported parameters (NodletGroupExports.cpp)
    // Takes vp (owned by this group's parameters) under its id and stores
    // the target's state into every preset.
    void addExportedParameter(VirtualParameter* vp);
    // Unexports and deletes; the parent's exports of it go too, upward.
    void removeExportedParameter(int id);
    // Puts vp in the place of the export under id, keeping preset values;
    // parent exports of the old one are rebuilt to forward to vp.
    void replaceExportedParameter(int id, VirtualParameter* vp);
    ReplacedExports& getReplacedExports() { return replacedExports; }
    // The parent group's export of target (the one removing target's export
    // takes along); null at the root or when none.
    VirtualParameter* findParentExportOf(const Parameter* target) const;
    // Closes the window; answers whether it was shown and its parent. A
    // change of the exports then reopens it built for them.
    bool closeWindowNoting(WindowHandle*& parentWindow);
    void reopenWindow(WindowHandle* parentWindow);
    // Exported parameters format their values as their target's module does.
    void formatValue(Parameter* parameter, std::string& out) override;
    bool haveParametersChanged() const { return parametersChanged; }

    // Saved group attributes
    double zoom = 1.0;
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 0;
    std::string author;
    std::string displayPath;
    bool polyphonyMarked = false;
    std::string polyphonyOwnerUID;
    bool wrapperMarked = false;
    std::string wrapperOwnerUID;

    // GroupAccess
    Nodlet* asGroupNodlet() override { return this; }
    void getChildren(std::vector<Nodlet*>& out) override;
    Nodlet* getInputPinModule() override { return inputPin; }
    Nodlet* getOutputPinModule() override { return outputPin; }
    bool isReadOnly() override;
    void resetGroupDSPInfo(DSPInfo* dsp) override { resetDSPInfo(dsp); }
    void addGroupListener(NodletGroupListener* listener) override { addListener(listener); }

private:
    // Runs f on every child, then on both pin modules (where they exist).
    template <class F>
    void forEachChild(F&& f) const
    {
        for (const auto& entry : children)
            if (entry.second)
                f(entry.second);
    }
    template <class F>
    void forEachPin(F&& f) const
    {
        if (inputPin)
            f(inputPin);
        if (outputPin)
            f(outputPin);
    }

    enum class UnlinkResult { Done, Missing, LockFailed };
    UnlinkResult unlink(const Link& link, bool lock);
    // unlink's connection change, the link's record kept.
    UnlinkResult disconnect(const Link& link, bool lock);
    void tellListeners(int32_t kind, Nodlet* module);
    void incrementSyncable();
    void decrementSyncable();
    bool isChildOf(const NodletGroup* parent) const;
    SyncSourceManager* syncManager() const;
    // The pin module a link end names when it is the group's own UID.
    Nodlet* linkEnd(const std::string& uid, bool producer) const;
    // Recomputes the GUI type from the exports as showGUI does.
    void recomputeGUIType();
    void eraseFromPresets(int id);
    void setSinksMode(int32_t mode);
    // The parameter link pool's part in groups (NodletGroupExports.cpp).
    static void poolUnlinkParameter(Parameter* parameter);
    static void poolRegisterParameter(Parameter* parameter);
    static void poolUnregisterSource(ParameterSource* source);

    GroupConnector* inputPin = nullptr;   // owned
    GroupConnector* outputPin = nullptr;  // owned
    std::atomic<bool> processing{false};
    NodletRect defaultRect{-1, -1, 0, 0};
    std::map<std::string, Nodlet*> children;  // owned
    std::vector<Link> links;
    // The same links, for the duplicate check of linkNodlets (a large patch
    // would otherwise search the list once per link while it loads).
    // The hash is not noexcept, so the standard library keeps each entry's
    // hash in its node: erasing a link or growing the table then hashes no
    // other link's UIDs again (a large patch's links lie far apart).
    struct LinkHash {
        size_t operator()(const Link& link) const;
    };
    std::unordered_set<Link, LinkHash> linkSet;
    // How many links name each UID at either end (a link from a module to
    // itself counts once).
    std::unordered_map<std::string, size_t> linkEnds;
    // Erases the link from linkSet and linkEnds (its record from links is
    // the caller's).
    void forgetLink(const Link& link);
    std::vector<NodletGroupListener*> listeners;
    std::map<int32_t, int32_t> syncableCounts;
    bool channelsSet = false;
    ReplacedExports replacedExports;
    // Discrete inputs and outputs kept without buffers where this build has
    // no discrete type (appendCarriedPins), as setChannels was given them.
    uint32_t carriedDiscrete[2] = {0, 0};
    std::map<int32_t, std::string> savedInputNames;
    std::map<int32_t, std::string> savedOutputNames;
    bool parametersChanged = false;
};

} // namespace tarvik
