// Children, links, sync counting, the group's own parameters, construction
// and teardown of a group.
#include "model/groups/NodletGroup.h"

#include "model/context/GraphChangeHold.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroupAccess.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSourceManager.h"
#include "model/parameters/VirtualParameter.h"
#include "util/Log.h"
#include "util/threads/MutexOLD.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace tarvik {

namespace {

// A free function because GroupAccess::setParentLookup takes one to call; NodletGroup reaches the
// group here as its base GroupAccess.
GroupAccess* parentGroupOf(Nodlet* module)
{
    return module->getParentGroup();
}

// How the link pool and qualified names see groups.
class GroupLookup : public NodletGroupAccess {
public:
    Nodlet* asNodlet(NodletGroup* group) override { return group; }
    // The cast gives null for a module that is no group, and for null itself, so it also serves as
    // the test for being a group.
    NodletGroup* asGroup(Nodlet* module) override { return dynamic_cast<NodletGroup*>(module); }
    void getChildUIDs(NodletGroup* group, std::vector<std::string>& out) override
    {
        if (group)
            group->getChildUIDs(out);
    }
};

// A null module counts as having no connectors. linkNodlets leans on this: a pin that does not
// exist fails the range check for every index, before anything reads through the pointer.
size_t connectorCount(Nodlet* module, int32_t direction)
{
    return module ? module->getConnectors(direction).size() : 0;
}

// A group's pin goes with the group, at once: the end of a hold must not
// silence the inputs of a pin already gone.
void deletePin(NodletContext* context, GroupConnector*& pin)
{
    if (context && pin)
        context->forgetListener(*pin);
    delete pin;
    pin = nullptr;
}

} // namespace

// Run by each group constructor. The static lookup is built once and shared by all groups, and its
// address tells whether it is already installed, so later groups skip the second install.
void NodletGroup::installAccess()
{
    static GroupLookup lookup;
    GroupAccess::setParentLookup(parentGroupOf);
    if (NodletGroupAccess::installed() != &lookup)
        NodletGroupAccess::install(&lookup);
}

NodletGroup::NodletGroup(NodletGroup* parent)
{
    installAccess();
    declare("com.tarvik.NodletGroup", "NodletGroup").window(GUINone);
    // Every signal type starts with no inputs and no outputs. The base version is called by name,
    // so nothing of the group's own channel handling runs while it is still being built.
    for (int32_t type : {SignalSample, SignalMIDI, SignalMagnitude, SignalFrequency, SignalDiscrete})
        Nodlet::setChannels(type, 0, 0);
    Nodlet::setParentGroup(parent);
    if (parent && (getFlags() & FlagSyncable))
        if (SyncSourceManager* manager = syncManager())
            manager->addSource(this);

    // A trigger that is not saved with the patch; parameterChanged turns its value into the event
    // that shows this group or the root group.
    auto* setAsCurrent = new Parameter(this, ParamSetAsCurrent, "Set As Current", false, 0, true);
    setAsCurrent->setSaveable(false);
    setAsCurrent->setTrigger(true);
    addParameter(setAsCurrent);
    addParameter(new Parameter(this, ParamReadOnly, "Read Only", false, 0, false));

    keepOpenUIParameter();
}

// The order matters: windows and exported parameters go first, then links, then children, then
// listeners and sync registration. The pins go last because disconnect still uses them as the ends
// of links that name the group itself.
NodletGroup::~NodletGroup()
{
    Log::info("Group *%s* dtor in", getName().c_str());
    // Closing a group removes every member: the engine compiles what
    // remains once, at the end, not once per member.
    GraphChangeHold hold(getContext());
    closeGUI();
    parametersChanged = true;
    closeGUI();
    presetList().current = -1;

    // Works on a separate list because the loop removes parameters from the group as it goes.
    std::vector<Parameter*> all;
    getParameters(all);
    for (Parameter* p : all) {
        auto* vp = dynamic_cast<VirtualParameter*>(p);
        if (!vp)
            continue;
        const int id = vp->getId();
        eraseFromPresets(id);
        poolUnlinkParameter(vp);
        removeParameter(id);
        // The parent may export this export in turn. That upper one is looked up through vp, so it
        // has to be removed before vp is deleted.
        if (getParentGroup())
            if (VirtualParameter* upper = findParentExportOf(vp))
                getParentGroup()->removeExportedParameter(upper->getId());
        delete vp;
    }

    // The links go first, newest first, so each is found at the end of the
    // list: closing a large patch never searches the list once per module.
    // Links of subgroups are taken under the graph lock, like the subgroups
    // themselves below (unlink takes it for sinks on its own).
    while (!links.empty()) {
        // A copy, since unlink erases the element from links and then still uses the link it was
        // given.
        const Link last = links.back();
        // The group's own UID also resolves, to this group, and is ruled out: only a real subgroup
        // at either end asks for the lock.
        auto isChildGroup = [this](const std::string& uid) {
            Nodlet* module = findNodletByUID(uid);
            return module != this && dynamic_cast<NodletGroup*>(module) != nullptr;
        };
        const bool lock = isChildGroup(last.listenerUID) || isChildGroup(last.producerUID);
        const UnlinkResult result = unlink(last, lock);
        if (result == UnlinkResult::LockFailed)
            break;  // removeNodlet below tries again and reports it
        // On Missing, unlink has returned without touching the records, so they are dropped here.
        // Without this the same link would come up again forever.
        if (result == UnlinkResult::Missing && !links.empty() && links.back() == last) {
            forgetLink(last);
            links.pop_back();  // an end is gone: nothing to disconnect
        }
    }

    // Sinks and subgroups first, so nothing pulls a module already gone.
    std::vector<Nodlet*> removed;
    // UIDs are gathered before the removal because removeNodlet erases from children, which would
    // invalidate the iterator of a loop over the map.
    std::vector<std::string> first;
    for (const auto& [childUID, child] : children)
        if (child && (dynamic_cast<NodletGroup*>(child) || child->getConnectors(Outputs).empty()))
            first.push_back(childUID);
    for (const std::string& childUID : first)
        if (Nodlet* child = removeNodlet(childUID, true, true))
            removed.push_back(child);
    // Each round shortens the map, through removeNodlet or through the erase, so the loop ends
    // even when removeNodlet returns null.
    while (!children.empty()) {
        const std::string childUID = children.begin()->first;
        Nodlet* child = removeNodlet(childUID, false, true);
        if (child)
            removed.push_back(child);
        else
            children.erase(childUID);  // an empty entry
    }
    // Through the instance: a walk kept running by a hold may name them.
    NodletContext* context = getContext();
    // Freeing waits until the map is empty, so no child is destroyed while the removal of another
    // one is still running.
    for (Nodlet* child : removed)
        if (context)
            context->freeRemoved(child);
        else
            delete child;
    // The listeners have been told of every child leaving; now they let go.
    for (NodletGroupListener* listener : listeners)
        std::erase(listener->listenedTo_, this);
    listeners.clear();

    auto counted = syncableCounts.find(FlagSyncable);
    if (counted != syncableCounts.end()) {
        if (getSyncSource())
            setSyncSource(nullptr);
        // A count above zero means the group is still registered as a sync source. The parent is
        // told only if it still lists this group; after removeNodlet the parent pointer is null
        // and the parent has already lowered its count.
        if (counted->second != 0) {
            if (SyncSourceManager* manager = syncManager())
                manager->removeSource(this);
            if (getParentGroup() && isChildOf(getParentGroup()))
                getParentGroup()->decrementSyncable();
        }
    }

    if (!hasLeftRegistries())
        poolUnregisterSource(this);
    deletePin(context, inputPin);
    deletePin(context, outputPin);
    Log::info("Group *%s* dtor out", getName().c_str());
}

bool NodletGroup::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    setOwnSource(this);
    setOwnListener(this);
    return true;
}

// Null when the group has no context yet, so every use in this file tests the result first.
SyncSourceManager* NodletGroup::syncManager() const
{
    NodletContext* context = getContext();
    return context ? context->getSyncSourceManager() : nullptr;
}

// Children

void NodletGroup::tellListeners(int32_t kind, Nodlet* module)
{
    NodletGroupEvent event;
    event.kind = kind;
    event.module = module;
    event.group = this;
    // A listener may leave (or be deleted) while it is told.
    const std::vector<NodletGroupListener*> told = listeners;
    // The copy may hold pointers to listeners deleted meanwhile. They are only compared, never
    // followed: a deleted listener has left the live list through its destructor, so the search
    // fails and it is skipped. Listeners added during the round are not told of this event.
    for (NodletGroupListener* listener : told)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->groupChanged(event);
}

// The child is stored under its UID before its parent is set and before listeners are told, so
// both can already find it in the group. A syncable child raises the count, which may make this
// group syncable too. The engine hears of the change last.
void NodletGroup::addNodlet(Nodlet* module)
{
    if (!module)
        return;
    children[module->getUID()] = module;
    postEvent(InstanceEvent::Modified);
    module->setParentGroup(this);
    if (module->hasFlags(FlagSyncable))
        incrementSyncable();
    tellListeners(NodletGroupEvent::ChildAdded, module);
    if (NodletContext* context = getContext()) {
        context->membersChanged();
        context->graphChanged(this);
    }
}

// Takes the child out and hands it to the caller, who then has to free it. Null comes back for an
// unknown UID, for an empty entry, which is still erased, and when a link cannot be undone, in
// which case the child stays. With prune, the group's exported parameters that point at the child
// go as well.
Nodlet* NodletGroup::removeNodlet(const std::string& childUID, bool lock, bool prune)
{
    // Only a child with links left reads the list: a removal of many modules
    // has undone theirs before.
    std::vector<Link> named;
    // The count lookup avoids a scan of the list. The matches are copied into named because unlink
    // erases from links during the loop below.
    if (linksNaming(childUID) != 0)
        getLinksOf(links, childUID, named);
    for (const Link& link : named)
        if (unlink(link, lock) == UnlinkResult::LockFailed) {
            // Connections pointing at the child would be left behind.
            Log::error("removeNodlet - cannot unlink %s, module kept", childUID.c_str());
            return nullptr;
        }

    auto it = children.find(childUID);
    if (it == children.end())
        return nullptr;
    // Read before the erase further down, which invalidates the iterator.
    Nodlet* module = it->second;
    {
        // What the engine runs must stop naming the child before the caller
        // may free it: the change is announced under the graph lock.
        NodletContext* context = getContext();
        MutexOLD* graph = lock && context ? context->getGraphLock() : nullptr;
        // Remembers whether the lock was really obtained, so that unlock is called only in that
        // case.
        const bool locked = graph && context->lockGraphStep({module, this});
        children.erase(it);
        // A walk kept running by a hold may still run the child, and an end
        // it ticks reads its group (NodletRunState::gatherForEnd).
        if (module)
            module->setParentGroup(nullptr);
        if (context)
            context->graphChanged(this);
        if (locked)
            graph->unlock();
    }
    postEvent(InstanceEvent::Modified);
    if (!module)
        return nullptr;

    if (module->hasFlags(FlagSyncable))
        decrementSyncable();

    if (prune) {
        // The ids are collected first, since removeExportedParameter changes the set being walked.
        // The window is then closed and reopened once around the whole batch, and only if there is
        // something to remove.
        std::vector<int> doomed;
        std::vector<Parameter*> all;
        getParameters(all);
        for (Parameter* p : all)
            if (auto* vp = dynamic_cast<VirtualParameter*>(p))
                if (Parameter* target = vp->getTarget())
                    if (ParameterSource* owner = target->getOwner(); owner && owner->getUID() == childUID)
                        doomed.push_back(vp->getId());
        if (!doomed.empty()) {
            WindowHandle* parentWindow = nullptr;
            const bool shown = closeWindowNoting(parentWindow);
            for (int id : doomed)
                removeExportedParameter(id);
            if (shown)
                reopenWindow(parentWindow);
        }
    }

    // Told after the child has left the map but before the caller can free it, so the module in
    // the event still exists.
    tellListeners(NodletGroupEvent::ChildRemoved, module);
    return module;
}

// Passes down through children and pins, so a whole tree leaves with one call; a second call
// returns at once. The links are only forgotten here: the connections between the members are not
// undone.
void NodletGroup::leaveRegistries()
{
    if (hasLeftRegistries())
        return;
    Nodlet::leaveRegistries();
    forEachChild([](Nodlet* child) { child->leaveRegistries(); });
    forEachPin([](Nodlet* pin) { pin->leaveRegistries(); });
    // Found by UID, the links could name modules that took the UIDs over.
    links.clear();
    linkSet.clear();
}

Nodlet* NodletGroup::getNodlet(const std::string& childUID) const
{
    auto it = children.find(childUID);
    return it == children.end() ? nullptr : it->second;
}

// Searches this group first and then every subgroup, depth first, whereas getNodlet looks only at
// direct children. An entry holding null counts as absent.
bool NodletGroup::hasNodlet(const std::string& childUID) const
{
    if (getNodlet(childUID))
        return true;
    for (const auto& entry : children)
        if (auto* sub = dynamic_cast<NodletGroup*>(entry.second))
            if (sub->hasNodlet(childUID))
                return true;
    return false;
}

// Appends to out, hence the reserve on top of its present size. UIDs of empty entries are
// included, while getChildren leaves such entries out.
void NodletGroup::getChildUIDs(std::vector<std::string>& out) const
{
    out.reserve(out.size() + children.size());
    for (const auto& entry : children)
        out.push_back(entry.first);
}

void NodletGroup::getChildren(std::vector<Nodlet*>& out)
{
    for (const auto& entry : children)
        if (entry.second)
            out.push_back(entry.second);
}

// Matches any part of a name, with case respected, and an empty text matches at once. A subgroup's
// own name is tested by the recursive call, so only plain modules are compared in the loop.
bool NodletGroup::findByName(const std::string& text) const
{
    if (getName().find(text) != std::string::npos)
        return true;
    for (const auto& entry : children) {
        Nodlet* child = entry.second;
        if (!child)
            continue;
        if (auto* sub = dynamic_cast<NodletGroup*>(child)) {
            if (sub->findByName(text))
                return true;
        } else if (child->getName().find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Subgroups are closed before their own window. Just the modules whose window was showing go into
// reopen, and their geometry is stored before closeGUI, while the window can still be asked for
// it.
void NodletGroup::closeWindows(std::vector<Nodlet*>& reopen)
{
    for (const auto& entry : children) {
        Nodlet* child = entry.second;
        if (!child)
            continue;
        if (auto* sub = dynamic_cast<NodletGroup*>(child))
            sub->closeWindows(reopen);
        GUIContainer* window = child->getWindow();
        if (window && window->isShown()) {
            child->setGUIGeometry(window->getGeometry());
            reopen.push_back(child);
        }
        child->closeGUI();
    }
}

// Reads as not read-only when the parameter is missing.
bool NodletGroup::isReadOnly()
{
    bool on = false;
    if (Parameter* p = getParameter(ParamReadOnly))
        p->getValue(on);
    return on;
}

// Null and repeated listeners are ignored. Both lists change together, so whichever side is
// destroyed first can take itself off the other.
void NodletGroup::addListener(NodletGroupListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
        listener->listenedTo_.push_back(this);
    }
}

void NodletGroup::removeListener(NodletGroupListener* listener)
{
    // The pointer is followed only once it has been found in the list, so null or an unknown
    // listener returns early.
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end())
        return;
    listeners.erase(it);
    std::erase(listener->listenedTo_, this);
}

NodletGroupListener::~NodletGroupListener()
{
    // removeListener erases the group from listenedTo_, which is what shortens the list and ends
    // the loop.
    while (!listenedTo_.empty())
        listenedTo_.back()->removeListener(this);
}

// Links

namespace {
// Link records read by the searches of groups' link lists (GUI thread).
uint64_t groupLinkRecordsRead = 0;
} // namespace

// A running total over all groups, raised by getLinksOf and unlink, that shows how much list
// searching a piece of work has cost.
uint64_t NodletGroup::linkRecordsSearched()
{
    return groupLinkRecordsRead;
}

// Appends to out. A link with the same UID at both ends is added once, because one test covers
// both ends.
void NodletGroup::getLinksOf(const std::vector<Link>& range, const std::string& uid,
                             std::vector<Link>& out)
{
    groupLinkRecordsRead += range.size();
    for (const Link& link : range)
        if (link.producerUID == uid || link.listenerUID == uid)
            out.push_back(link);
}

// Seen from inside, the group's own UID stands for its pins: as producer the input pin, as
// listener the output pin. The method resolves both ends, checks indexes and types, connects under
// the lock if asked, and records the link last, so every refusal leaves the records unchanged.
bool NodletGroup::linkNodlets(const Link& link, bool lock)
{
    if (linkSet.count(link) != 0) {
        Log::error("linkNodlets - link already exist");
        return false;
    }
    NodletContext* context = getContext();
    if (!context)
        Log::error("linkNodlets - no instance!");

    const std::string& self = uidRef();
    Nodlet* listener = nullptr;
    Nodlet* producer = nullptr;
    Link inner = link;
    int kind = 0;
    // Kind 1 runs straight from a group input to a group output, kind 2 from a member to a group
    // output, kind 3 from a group input to a member, and kind 4 between two members.
    if (link.listenerUID == self && link.producerUID == self) {
        kind = 1;
        listener = outputPin;
        producer = inputPin;
    } else if (link.listenerUID == self) {
        kind = 2;
        producer = findNodletByUID(link.producerUID);
        if (!producer) {
            Log::error("linkNodlets - no callee");
            return false;
        }
        // findNodletByUID can return modules outside this group, so the parent is checked here.
        // Kinds 3 and 4 need no such test, as getNodlet finds direct children only.
        if (producer->getParentGroup() && producer->getParentGroup() != this) {
            Log::error("attempted to link something outside of this to this?!");
            return false;
        }
        listener = outputPin;
    } else {
        listener = getNodlet(link.listenerUID);
        if (!listener)
            return false;
        if (link.producerUID == self) {
            kind = 3;
            producer = inputPin;
        } else {
            kind = 4;
            producer = getNodlet(link.producerUID);
            if (!producer) {
                Log::error("linkNodlets - no callee");
                return false;
            }
        }
    }
    // The connection itself must name the pin, while the stored link keeps the group's UID.
    // disconnect makes the same exchange, so that it names the connection made here.
    if (kind == 1 || kind == 3)
        inner.producerUID = inputPin ? inputPin->getUID() : std::string();
    if (kind == 1 || kind == 2)
        inner.listenerUID = outputPin ? outputPin->getUID() : std::string();

    const size_t inputs = connectorCount(listener, Inputs);
    const size_t outputs = connectorCount(producer, Outputs);
    // With two inputs, indexes 0 and 1 pass and 2 is refused. A missing pin has a count of zero,
    // so past this point both pointers are set and both indexes can be used directly.
    if (link.listenerInput < 0 || static_cast<size_t>(link.listenerInput) >= inputs ||
        link.producerOutput < 0 || static_cast<size_t>(link.producerOutput) >= outputs) {
        Log::error("linkNodlets - invalid channel index %d", kind);
        Log::error("src: %s dst: %s", link.producerUID.c_str(), link.listenerUID.c_str());
        // Prints the highest valid index. The cast comes before the subtraction so that a count of
        // zero shows as -1 and not as a huge unsigned number.
        Log::error("src: %dvs %lld", link.producerOutput, static_cast<long long>(outputs) - 1);
        Log::error("dst: %dvs %lld", link.listenerInput, static_cast<long long>(inputs) - 1);
        return false;
    }
    const int32_t inType = listener->getConnectors(Inputs)[link.listenerInput].type;
    const int32_t outType = producer->getConnectors(Outputs)[link.producerOutput].type;
    if (inType != outType) {
        Log::error("linkNodlets - non-matching channel types %d", kind);
        Log::error("src: %d dst: %d", outType, inType);
        return false;
    }

    MutexOLD* graph = lock && context ? context->getGraphLock() : nullptr;
    // Nothing has been changed yet, so a failed lock can simply return.
    if (graph && !context->lockGraphStep({listener, producer})) {
        // Changing connections the engine may be reading is not safe.
        Log::error("linkNodlets mutex lock failed %d", kind);
        return false;
    }
    listener->addInputConnection(producer, inner);
    listener->channelConnectionOperation(Inputs, link.listenerInput, Connect);
    producer->channelConnectionOperation(Outputs, link.producerOutput, Connect);
    if (context)
        context->graphChanged(this);
    if (graph)
        graph->unlock();
    if (context)
        context->cableMade(*producer, *listener);

    // The list keeps the order, the set answers whether a link exists, and linkEnds counts the
    // links per UID. A link from A to B adds one to each; a link from A to A adds one in total,
    // and forgetLink takes off the same amounts.
    links.push_back(link);
    linkSet.insert(link);
    ++linkEnds[link.producerUID];
    if (link.listenerUID != link.producerUID)
        ++linkEnds[link.listenerUID];
    return true;
}

// Call it before adding many links, so that the list does not reallocate along the way. With a
// load factor of 1 and 1000 buckets, 800 wanted links leave the set alone and 1200 make it grow.
void NodletGroup::reserveLinks(size_t more)
{
    const size_t wanted = links.size() + more;
    links.reserve(wanted);
    // A hash table's reserve may also shrink it: only ever grown here.
    if (float(wanted) > float(linkSet.bucket_count()) * linkSet.max_load_factor())
        linkSet.reserve(wanted);
    if (float(linkEnds.size() + more) > float(linkEnds.bucket_count()) * linkEnds.max_load_factor())
        linkEnds.reserve(linkEnds.size() + more);
}

// Drops a link from the set and the end counts; the caller removes it from links. The argument
// must not refer to the element inside linkSet, because that is erased before the UIDs are read.
void NodletGroup::forgetLink(const Link& link)
{
    linkSet.erase(link);
    for (const std::string* end : {&link.producerUID, &link.listenerUID}) {
        // Compares addresses to recognise the second turn, so a link with equal ends is subtracted
        // once, just as it was counted.
        if (end == &link.listenerUID && link.listenerUID == link.producerUID)
            break;
        auto it = linkEnds.find(*end);
        // Entries are erased at zero, so the table holds only UIDs that some link still names.
        if (it != linkEnds.end() && --it->second == 0)
            linkEnds.erase(it);
    }
}

size_t NodletGroup::linksNaming(const std::string& uid) const
{
    auto it = linkEnds.find(uid);
    return it == linkEnds.end() ? 0 : it->second;
}

size_t NodletGroup::LinkHash::operator()(const Link& link) const
{
    const std::hash<std::string> text;
    size_t h = text(link.producerUID);
    // The shifts of h make the order of the two UIDs matter, so links from A to B and from B to A
    // will normally hash differently.
    h ^= text(link.listenerUID) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= (static_cast<size_t>(static_cast<uint32_t>(link.producerOutput)) << 32) ^
         static_cast<uint32_t>(link.listenerInput);
    return h;
}

void NodletGroup::orderLinksAs(const std::vector<Link>& order)
{
    // Each link's first place in the order (past the end when it has none),
    // looked up once: thousands of links sort in n log n.
    std::unordered_map<Link, size_t, LinkHash> places;
    places.reserve(order.size());
    // emplace keeps the first place if a link is listed twice.
    for (size_t i = 0; i < order.size(); ++i)
        places.emplace(order[i], i);
    auto rank = [&](const Link& link) {
        auto found = places.find(link);
        return found == places.end() ? order.size() : found->second;
    };
    // Links without a place share the last rank and, as the sort is stable, keep their order
    // behind the others. With links A, B, C, D and the order C, A the ranks are 1, 2, 0, 2, giving
    // C, A, B, D.
    std::stable_sort(links.begin(), links.end(),
                     [&rank](const Link& a, const Link& b) { return rank(a) < rank(b); });
}

// False covers both a missing end and a failed lock; unlink tells them apart.
bool NodletGroup::unlinkNodlets(const Link& link, bool lock)
{
    return unlink(link, lock) == UnlinkResult::Done;
}

// Disconnects link by link but clears the list in a single pass, instead of searching it once per
// link. Repeats in doomed are skipped, and links that could not be disconnected stay recorded.
void NodletGroup::unlinkNodlets(const std::vector<Link>& doomed, bool lock)
{
    std::unordered_set<Link, LinkHash> undone;
    undone.reserve(doomed.size());
    for (const Link& link : doomed)
        if (!undone.count(link) && disconnect(link, lock) == UnlinkResult::Done)
            undone.insert(link);
    if (undone.empty())
        return;
    std::erase_if(links, [&undone](const Link& link) { return undone.count(link) != 0; });
    for (const Link& link : undone)
        forgetLink(link);
}

NodletGroup::UnlinkResult NodletGroup::unlink(const Link& link, bool lock)
{
    const UnlinkResult result = disconnect(link, lock);
    if (result != UnlinkResult::Done)
        return result;
    // From the end: links are unique, and the newest go first when a group
    // is closed.
    auto it = std::find(links.rbegin(), links.rend(), link);
    // Counts the records passed before the match: 0 when the link is the newest, the whole list
    // when it is absent.
    groupLinkRecordsRead += uint64_t(std::distance(links.rbegin(), it));
    if (it != links.rend()) {
        // A reverse iterator's base lies one element further on, hence the next. For a match at
        // the very end this gives end() - 1. The link argument must not be an element of links,
        // since forgetLink still reads it after the erase.
        links.erase(std::next(it).base());
        forgetLink(link);
    }
    return UnlinkResult::Done;
}

// Undoes the connection only and leaves links, linkSet and linkEnds to the callers. Missing is
// returned just for a link between two members with an end gone. If a link to or from the group
// itself lacks an end, nothing is disconnected but the result is Done, so the callers still drop
// the record.
NodletGroup::UnlinkResult NodletGroup::disconnect(const Link& link, bool lock)
{
    NodletContext* context = getContext();
    Nodlet* listener = findNodletByUID(link.listenerUID);
    Nodlet* producer = findNodletByUID(link.producerUID);
    Link inner = link;
    bool takeLock = lock;
    int kind = 0;
    if (listener == this && producer == this) {
        kind = 1;
        listener = outputPin;
        producer = inputPin;
    } else if (listener == this) {
        kind = 2;
        listener = outputPin;
    } else if (producer == this) {
        kind = 3;
        producer = inputPin;
    } else {
        kind = 4;
        if (!listener || !producer)
            return UnlinkResult::Missing;
    }
    if (kind == 1 || kind == 3)
        inner.producerUID = inputPin ? inputPin->getUID() : std::string();
    if (kind == 1 || kind == 2)
        inner.listenerUID = outputPin ? outputPin->getUID() : std::string();
    // A sink is always unlinked under the lock: the engine drives sinks.
    if ((kind == 3 || kind == 4) && listener && listener->getConnectors(Outputs).empty())
        takeLock = true;

    if (listener && producer) {
        MutexOLD* graph = takeLock && context ? context->getGraphLock() : nullptr;
        // Done before the lock is taken, so this work does not lengthen the time it is held.
        if (graph)
            context->makeRoomForRemovedCable();
        if (graph && !context->lockGraphStep({listener, producer})) {
            Log::error("unlinkNodlets mutex lock failed %d", kind);
            return UnlinkResult::LockFailed;
        }
        listener->removeInputConnection(inner);
        // The indexes of link and inner are equal, as only the UIDs were exchanged.
        listener->channelConnectionOperation(Inputs, link.listenerInput, Disconnect);
        producer->channelConnectionOperation(Outputs, link.producerOutput, Disconnect);
        if (context)
            context->graphChanged(this);
        if (graph)
            graph->unlock();
    }
    return UnlinkResult::Done;
}

// Sync sources inside a group

int32_t NodletGroup::getSyncableChildCount() const
{
    auto it = syncableCounts.find(FlagSyncable);
    return it == syncableCounts.end() ? 0 : it->second;
}

// Having a parent pointer is not enough, since the constructor sets it before the parent lists the
// group. The lookup by UID must also return this very object, not another module with that UID.
bool NodletGroup::isChildOf(const NodletGroup* parent) const
{
    return parent && parent->getNodlet(uidRef()) == this;
}

// Only the step from 0 to 1 travels upwards. With S in G and G in R, adding S sets G to 1, flags
// and registers it, and then sets R to 1; a second module in G makes it 2 and stops there. A group
// its parent does not list yet also stops, as addNodlet will count it by its flag.
void NodletGroup::incrementSyncable()
{
    for (NodletGroup* group = this; group;) {
        if (++group->syncableCounts[FlagSyncable] != 1)
            return;
        group->changeCapabilities().addFlags(FlagSyncable);
        NodletGroup* parent = group->getParentGroup();
        // A group without a parent gets the flag but is not registered; setParentGroup catches up
        // on that later.
        if (!parent)
            return;
        if (SyncSourceManager* manager = group->syncManager())
            manager->addSource(group);
        if (!group->isChildOf(parent))
            return;
        group = parent;
    }
}

// The reverse of incrementSyncable: from 2 to 1 nothing more happens, while from 1 to 0 the group
// loses its flag, its sync source and its registration, and its parent is lowered in turn.
void NodletGroup::decrementSyncable()
{
    for (NodletGroup* group = this; group;) {
        auto it = group->syncableCounts.find(FlagSyncable);
        if (it == group->syncableCounts.end() || --it->second != 0)
            return;
        group->changeCapabilities().removeFlags(FlagSyncable);
        if (group->getSyncSource())
            group->setSyncSource(nullptr);
        if (SyncSourceManager* manager = group->syncManager())
            manager->removeSource(group);
        NodletGroup* parent = group->getParentGroup();
        if (!parent || !group->isChildOf(parent))
            return;
        group = parent;
    }
}

void NodletGroup::setParentGroup(NodletGroup* parent)
{
    Nodlet::setParentGroup(parent);
    if (parent && (getFlags() & FlagSyncable))
        if (SyncSourceManager* manager = syncManager())
            manager->addSource(this);  // adds only when missing
}

// Listeners are attached only while a sync source is set; otherwise existing ones are dropped.
void NodletGroup::connectListeners()
{
    if (getSyncSource())
        SyncSource::connectListeners();
    else
        disconnectListeners();
}

void NodletGroup::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != ParamSetAsCurrent || !p)
        return;
    bool on = false;
    p->getValue(on);
    // On asks for this group to be shown, by its UID; off asks for the root group.
    if (on) {
        InstanceEvent event(InstanceEvent::ShowGroup, uidRef());
        postEvent(InstanceEvent::ShowGroup, &event);
    } else {
        InstanceEvent event(InstanceEvent::ShowRootGroup, "");
        postEvent(InstanceEvent::ShowRootGroup, &event);
    }
}

} // namespace tarvik
