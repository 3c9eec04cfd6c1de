/*
 * Keeps the registered parameters grouped by owner and the links between parameters, and passes
 * changes on to the attached windows and the OSC listener. Entry points that touch this state take
 * the mutex, give up when locking fails, and leave the work to helpers that expect the mutex to be
 * held. A link lives in two places, in the producer's owner and in the pool's own list, and both
 * must change together. Leaving sources and parameters lose their links first, then their
 * registration, and then the windows and the OSC side are told.
 */
#include "model/parameters/ParameterPool.h"

#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/module/PatchModified.h"
#include "model/groups/NodletGroupAccess.h"
#include "model/module/osc/OSCRegistrationListener.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>
#include <functional>

namespace tarvik {

namespace {

std::string ownerName(const Parameter* p)
{
    ParameterSource* owner = p->getOwner();
    return owner ? owner->getName() : std::string();
}

// The module under the UID as a parameter source; the source itself when it
// carries the UID but is no registered module.
ParameterSource* sourceByUID(const std::string& uid, ParameterSource* fallback)
{
    // The lookup comes first, so a module found under the UID is preferred to the fallback even
    // when they are different objects. Callers must expect null when neither matches.
    if (Nodlet* module = findNodletByUID(uid))
        return module;
    return fallback && fallback->getUID() == uid ? fallback : nullptr;
}

// A link the user made or removed changes what the patch file holds: the
// patch of the listener (else of the producer) is marked modified.
void markLinkChanged(const Parameter* listener, const Parameter* producer)
{
    if (!markPatchModified(listener->getOwner()))
        markPatchModified(producer->getOwner());
}

} // namespace

ParameterPool::ParameterPool() = default;

ParameterPool::~ParameterPool() = default;

void ParameterPool::setOSCListener(OSCRegistrationListener* listener)
{
    // The release store pairs with the acquire load in getOSCListener, so a thread that sees the
    // pointer also sees the listener's earlier set-up. Neither side needs the pool's mutex for
    // this.
    oscListener_.store(listener, std::memory_order_release);
}

OSCRegistrationListener* ParameterPool::getOSCListener()
{
    return oscListener_.load(std::memory_order_acquire);
}

// Registered parameters

bool ParameterPool::insertRegistered(Parameter* parameter)
{
    const ParameterSource* owner = parameter->getOwner();
    // Two tables describe one registration: parameter to owner, and owner to its parameters. A
    // parameter already in the first is refused here, which keeps duplicates out of the second.
    if (!registeredOwners_.insert(parameter, owner))
        return false;
    auto [entry, added] = registeredBySource_.try_emplace(owner);
    // The UID is noted with the owner's first parameter, and the id beside each pointer, so
    // getRegisteredParameters can sort without calling into owners or parameters.
    if (added)
        entry->second.uid = ownerUID(parameter);
    entry->second.parameters.push_back({parameter, parameter->getId()});
    return true;
}

bool ParameterPool::eraseRegistered(Parameter* parameter)
{
    if (!registeredOwners_.contains(parameter))
        return false;
    // The owner must be read before the erase on the next line, which removes the entry that names
    // it.
    const ParameterSource* owner = registeredOwners_.ownerOf(parameter);
    registeredOwners_.erase(parameter);
    if (auto mine = registeredBySource_.find(owner); mine != registeredBySource_.end()) {
        std::vector<Registered>& list = mine->second.parameters;
        std::erase_if(list, [parameter](const Registered& r) { return r.parameter == parameter; });
        // An owner without parameters loses its entry, so its pointer does not stay behind as a
        // key.
        if (list.empty())
            registeredBySource_.erase(mine);
    }
    return true;
}

void ParameterPool::addParameterToWindows(Parameter* parameter, int flag)
{
    for (auto& [number, window] : windows_) {
        window->addParameter(ParameterPoolGUI::SourceTree, parameter, flag);
        window->addParameter(ParameterPoolGUI::TargetTree, parameter, flag);
    }
}

void ParameterPool::registerSourceLocked(ParameterSource* source)
{
    std::vector<Parameter*> visible;
    source->getVisibleParameters(visible);
    // Windows hear only of newly inserted parameters, so registering a source again adds no second
    // row, while the OSC loop below goes through all visible ones each time.
    for (Parameter* p : visible)
        if (insertRegistered(p))
            addParameterToWindows(p, 0);

    OSCRegistrationListener* osc = getOSCListener();
    if (!osc)
        return;
    // Repeated on every registration: the OSC side re-targets what it has.
    for (Parameter* p : visible)
        osc->addParameter(p);
    if (Nodlet* module = source->asNodlet()) {
        std::vector<std::string> methods;
        module->getOSCMethods(methods);
        const std::string uid = module->getUID();
        for (const std::string& method : methods)
            osc->addModuleMethod(uid, method, module);
    }
}

void ParameterPool::registerSource(ParameterSource* source)
{
    if (!source)
        return;
    MutexLocker locker(mutex_);
    if (!locked(locker, "registerSource"))
        return;
    registerSourceLocked(source);
}

void ParameterPool::registerParameter(Parameter* parameter)
{
    if (!parameter)
        return;
    MutexLocker locker(mutex_);
    if (!locked(locker, "registerParameter"))
        return;
    // Unlike registerSourceLocked, a repeated registration ends here and the OSC side is not told
    // again.
    if (!insertRegistered(parameter))
        return;
    addParameterToWindows(parameter, 1);
    if (OSCRegistrationListener* osc = getOSCListener())
        osc->addParameter(parameter);
}

void ParameterPool::registerGroupLocked(NodletGroup* group)
{
    // The access object is used without a check, so callers must have made sure that one is
    // installed. A group registers its own parameters only when it lies inside another group; the
    // outermost one contributes just its children. Inner groups register themselves through the
    // recursion, and child UIDs that name no module are skipped.
    NodletGroupAccess* access = NodletGroupAccess::installed();
    Nodlet* module = access->asNodlet(group);
    if (module && module->getParentGroup())
        registerSourceLocked(module);
    std::vector<std::string> children;
    access->getChildUIDs(group, children);
    for (const std::string& uid : children) {
        Nodlet* child = findNodletByUID(uid);
        if (!child)
            continue;
        if (NodletGroup* inner = access->asGroup(child))
            registerGroupLocked(inner);
        else
            registerSourceLocked(child);
    }
}

void ParameterPool::registerGroup(NodletGroup* group, bool lock)
{
    (void)lock;
    if (!group)
        return;
    if (!NodletGroupAccess::installed()) {
        Log::error("ParameterPool::registerGroup: no group access installed");
        return;
    }
    // The mutex is taken once for the whole tree, and the recursion below uses only the helpers
    // that do not lock.
    MutexLocker locker(mutex_);
    if (!locked(locker, "registerGroup"))
        return;
    registerGroupLocked(group);
}

bool ParameterPool::hasParametersOf(ParameterSource* source)
{
    if (!source)
        return false;
    std::vector<Parameter*> visible;
    source->getVisibleParameters(visible);
    // The first visible parameter alone decides the answer; parameters registered one by one
    // further down the list do not count. A source with nothing visible gives false.
    return !visible.empty() && isRegistered(visible.front());
}

bool ParameterPool::isRegistered(Parameter* parameter)
{
    MutexLocker locker(mutex_);
    if (!locked(locker, "isRegistered"))
        return false;
    return registeredOwners_.contains(parameter);
}

void ParameterPool::getRegisteredParameters(std::vector<Parameter*>& out)
{
    MutexLocker locker(mutex_);
    if (!locked(locker, "getRegisteredParameters"))
        return;
    // Sorted when asked (a window's first showing, the OSC side's rebuild)
    // rather than kept sorted through every module entering and leaving.
    std::vector<const std::pair<const ParameterSource* const, Registration>*> owners;
    owners.reserve(registeredBySource_.size());
    for (const auto& entry : registeredBySource_)
        owners.push_back(&entry);
    // UIDs are compared as text, so "m10" comes before "m2". Equal UIDs fall back to the pointers
    // through std::less, which guarantees a total order where a plain < on unrelated pointers does
    // not.
    std::sort(owners.begin(), owners.end(), [](const auto* a, const auto* b) {
        if (int c = a->second.uid.compare(b->second.uid))
            return c < 0;
        return std::less<const ParameterSource*>()(a->first, b->first);
    });
    std::vector<Registered> mine;
    for (const auto* entry : owners) {
        // A copy is sorted, so the registry keeps its order of insertion.
        mine = entry->second.parameters;
        std::sort(mine.begin(), mine.end(), [](const Registered& a, const Registered& b) {
            return a.id != b.id ? a.id < b.id : std::less<const Parameter*>()(a.parameter, b.parameter);
        });
        for (const Registered& r : mine)
            out.push_back(r.parameter);
    }
}

// Unregistering

void ParameterPool::countLinkEnds(const ParameterLink& link, int delta)
{
    // Counts link ends, not links: a link between two parameters of one owner adds 2 to that owner
    // and takes 2 away when it goes. An entry reaching zero is erased, because mayHaveLinks tests
    // only whether a key is present.
    auto count = [delta](auto& table, const auto& key) {
        if (delta > 0) {
            ++table[key];
            return;
        }
        auto it = table.find(key);
        if (it != table.end() && --it->second == 0)
            table.erase(it);
    };
    for (const Parameter* end : {link.producer, link.listener}) {
        ParameterSource* owner = end ? end->getOwner() : nullptr;
        if (!owner)
            continue;
        count(linkEndsByOwner_, owner);
        // The UID is asked for again on removal, so the counts balance only if an owner keeps its
        // UID for as long as it has links. Both ends and their owners must still exist at that
        // point.
        count(linkEndsByUID_, owner->getUID());
    }
}

void ParameterPool::appendLink(const ParameterLink& link)
{
    // The list and the end counts change together here and in eraseLink; changing links_ alone
    // would make mayHaveLinks give wrong answers.
    links_.push_back(link);
    countLinkEnds(link, 1);
}

void ParameterPool::eraseLink(const ParameterLink& link)
{
    auto it = std::find(links_.begin(), links_.end(), link);
    // An unknown link returns before the counts are touched, so removing the same link twice does
    // not lower them twice.
    if (it == links_.end())
        return;
    links_.erase(it);
    countLinkEnds(link, -1);
}

bool ParameterPool::mayHaveLinks(const ParameterSource* source, const std::string& uid) const
{
    // Either table is enough, because getLinksOfLocked matches by UID and a link may belong to
    // another object carrying the same UID. Without this test every source leaving would walk the
    // whole link list.
    return linkEndsByOwner_.count(source) != 0 || linkEndsByUID_.count(uid) != 0;
}

// Removes the link from the producer's owner and from the pool, but tells no window; that is left
// to the caller. The argument must not refer into links_, since eraseLink still reads it after
// taking the entry out of the list.
void ParameterPool::dropLink(const ParameterLink& link)
{
    if (ParameterSource* owner = link.producer ? link.producer->getOwner() : nullptr)
        owner->removeLink(link.producer->getId(), link.listener);
    eraseLink(link);
}

void ParameterPool::unregisterSourceLocked(ParameterSource* source)
{
    const std::string uid = source->getUID();
    std::vector<ParameterLink> links;
    if (mayHaveLinks(source, uid)) {
        // The links are collected first and dropped afterwards, because dropLink shortens the list
        // that getLinksOfLocked walks. The collected copies are needed again for the windows
        // below.
        getLinksOfLocked(uid, links);
        for (const ParameterLink& link : links)
            dropLink(link);
    }

    // Found through the registry rather than the source's map, so a
    // parameter the source already gave up does not stay behind.
    std::vector<Registered> mine;
    if (auto it = registeredBySource_.find(source); it != registeredBySource_.end()) {
        // The list is moved out before its entry is erased, so the parameters are still known for
        // clearing registeredOwners_ and for the decision in `had`.
        mine = std::move(it->second.parameters);
        registeredBySource_.erase(it);
    }
    for (const Registered& r : mine)
        registeredOwners_.erase(r.parameter);
    // The windows and the OSC side hear of a source that had registered
    // parameters, as the module its UID names.
    const bool had = !mine.empty();
    ParameterSource* named = had ? sourceByUID(uid, source) : nullptr;
    // A source that had registered parameters leaves the windows whole,
    // rows included; of one that had none (a module inside a polyphonic
    // voice, linked all the same) the windows hear of each link going, or
    // their rows would keep parameters about to be deleted.
    for (auto& [number, window] : windows_) {
        if (had) {
            window->removeSource(named);
            continue;
        }
        for (const ParameterLink& link : links)
            window->removeLink(link.producer, link.listener);
    }

    OSCRegistrationListener* osc = getOSCListener();
    if (!osc)
        return;
    // Module methods are withdrawn whether or not the source had registered parameters, since
    // registerSourceLocked adds them even for a module with no visible ones.
    if (Nodlet* module = source->asNodlet()) {
        std::vector<std::string> methods;
        module->getOSCMethods(methods);
        for (const std::string& method : methods)
            osc->removeModuleMethod(uid, method);
    }
    if (had)
        osc->removeModule(named);
}

void ParameterPool::unregisterSource(ParameterSource* source)
{
    if (!source)
        return;
    MutexLocker locker(mutex_);
    if (!locked(locker, "unregisterSource"))
        return;
    unregisterSourceLocked(source);
}

void ParameterPool::unregisterGroupLocked(NodletGroup* group, bool includeSelf)
{
    NodletGroupAccess* access = NodletGroupAccess::installed();
    Nodlet* module = access->asNodlet(group);
    // The outermost group goes only when includeSelf asks for it. Inner groups are passed false
    // below and still go themselves, because having a parent group is enough.
    if (module && (includeSelf || module->getParentGroup()))
        unregisterSourceLocked(module);
    std::vector<std::string> children;
    access->getChildUIDs(group, children);
    for (const std::string& uid : children) {
        Nodlet* child = findNodletByUID(uid);
        if (!child)
            continue;
        if (NodletGroup* inner = access->asGroup(child))
            unregisterGroupLocked(inner, false);
        else
            unregisterSourceLocked(child);
    }
}

void ParameterPool::unregisterGroup(NodletGroup* group, bool includeSelf)
{
    if (!group)
        return;
    if (!NodletGroupAccess::installed()) {
        Log::error("ParameterPool::unregisterGroup: no group access installed");
        return;
    }
    MutexLocker locker(mutex_);
    if (!locked(locker, "unregisterGroup"))
        return;
    unregisterGroupLocked(group, includeSelf);
}

void ParameterPool::unlinkParameter(Parameter* parameter)
{
    if (!parameter)
        return;
    MutexLocker locker(mutex_);
    if (!locked(locker, "unlinkParameter"))
        return;
    // Matching links are copied out first: dropLink erases from links_ and would invalidate a loop
    // running over it.
    std::vector<ParameterLink> mine;
    for (const ParameterLink& link : links_)
        if (link.producer == parameter || link.listener == parameter)
            mine.push_back(link);
    for (const ParameterLink& link : mine)
        dropLink(link);
    // The result is ignored on purpose of the flow: windows and the OSC side are told to remove
    // the parameter even when it was never registered.
    eraseRegistered(parameter);
    for (auto& [number, window] : windows_)
        window->removeParameter(parameter, 1);
    if (OSCRegistrationListener* osc = getOSCListener())
        osc->removeParameter(parameter);
}

// Queries

void ParameterPool::getLinksOfLocked(const std::string& uid, std::vector<ParameterLink>& out) const
{
    // One test covers both ends, so a link between two parameters of the same source is listed
    // once.
    for (const ParameterLink& link : links_)
        if (ownerUID(link.producer) == uid || ownerUID(link.listener) == uid)
            out.push_back(link);
}

void ParameterPool::getLinksOf(ParameterSource* source, std::vector<ParameterLink>& out)
{
    if (!source)
        return;
    MutexLocker locker(mutex_);
    if (!locked(locker, "getLinksOf"))
        return;
    // A source without links is answered without reading every link.
    const std::string uid = source->getUID();
    if (mayHaveLinks(source, uid))
        getLinksOfLocked(uid, out);
}

void ParameterPool::findLink(Parameter* parameter, std::vector<ParameterLink>& out)
{
    if (!parameter)
        return;
    MutexLocker locker(mutex_);
    if (!locked(locker, "findLink"))
        return;
    const std::string uid = ownerUID(parameter);
    const int id = parameter->getId();
    // Matches by owner UID and id instead of by pointer, so links recorded for another object
    // standing for the same parameter are found too.
    auto same = [&](const Parameter* p) { return p && p->getId() == id && ownerUID(p) == uid; };
    for (const ParameterLink& link : links_)
        if (same(link.producer) || same(link.listener))
            out.push_back(link);
}

std::vector<ParameterLink> ParameterPool::getLinks()
{
    MutexLocker locker(mutex_);
    if (!locked(locker, "getLinks"))
        return {};
    // Returns a copy, which the caller can walk after the mutex is released. The parameters it
    // points to are not kept alive by it.
    return links_;
}

// Windows

int32_t ParameterPool::addListener(ParameterPoolGUI* window)
{
    if (!window)
        return 0;
    MutexLocker locker(mutex_);
    if (!locked(locker, "addListener"))
        return 0;
    ++windowCounter_;
    windows_.emplace(windowCounter_, window);
    // A new window first receives the links that already exist. Adding it and replaying them
    // happen under one lock, as do recording and announcing in `link`, so no link is missed or
    // reported twice. Registered parameters are not sent here.
    for (const ParameterLink& link : links_)
        window->addLink(link.producer, link.listener);
    return windowCounter_;
}

void ParameterPool::removeListener(ParameterPoolGUI* window)
{
    MutexLocker locker(mutex_);
    if (!locked(locker, "removeListener"))
        return;
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        // Entries are found by pointer, not by the number addListener returned. A window added
        // twice has two entries, and each call removes one. The immediate return matters because
        // the erase invalidates the iterator.
        if (it->second == window) {
            windows_.erase(it);
            return;
        }
    }
}

// Links

bool ParameterPool::wouldCreateCycleLocked(Parameter* from, Parameter* to) const
{
    // Searches depth first along existing links and answers whether `from` already leads to `to`.
    // Linking producer to listener therefore asks with listener as `from`. With A to B and B to C
    // in place, linking C to A starts at A, goes through B and reaches C, so it is refused. No
    // visited marks are kept: the search ends because the links it follows contain no loop.
    if (from == to)
        return true;
    ParameterSource* owner = from ? from->getOwner() : nullptr;
    if (!owner)
        return false;
    std::vector<ParameterSource::LinkPair> pairs;
    owner->getLinks(from->getId(), pairs);
    for (const auto& [producer, listener] : pairs) {
        if (!producer || producer->getId() != from->getId())
            continue;
        // A replaced parameter: its owner now holds `to` under the same id.
        if (owner->getParameter(from->getId()) == to)
            return true;
        if (listener && wouldCreateCycleLocked(listener, to))
            return true;
    }
    return false;
}

bool ParameterPool::wouldCreateCycle(Parameter* from, Parameter* to)
{
    MutexLocker locker(mutex_);
    // A failed lock counts as a cycle, so a caller who asks before linking refrains.
    if (!locked(locker, "wouldCreateCycle"))
        return true;
    return wouldCreateCycleLocked(from, to);
}

bool ParameterPool::link(Parameter* producer, Parameter* listener, ParameterPoolGUI* except,
                         bool quiet)
{
    // Both owners are checked up front: the producer's stores the link, and the listener's is
    // needed for counting and for the modified mark.
    ParameterSource* owner = producer ? producer->getOwner() : nullptr;
    if (!owner || !listener || !listener->getOwner()) {
        Log::error("ParameterPool::link: a parameter or its owner is missing");
        return false;
    }
    // The refusal text carries the outcome out of the locked block. Quiet refusals and a failed
    // lock return directly, so an empty text afterwards means that the link was made.
    std::string refusal;
    {
        MutexLocker locker(mutex_);
        if (!locked(locker, "link"))
            return false;
        std::vector<ParameterSource::LinkPair> pairs;
        owner->getLinks(producer->getId(), pairs);
        bool exists = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
            return pair.first == producer && pair.second == listener;
        });
        if (exists) {
            if (quiet)
                return false;
            refusal = "Already linked\n" + ownerName(producer) + "." + producer->getName() +
                      " to " + ownerName(listener) + "." + listener->getName();
        } else if (wouldCreateCycleLocked(listener, producer)) {
            if (quiet)
                return false;
            refusal = "Circular link detected\nWill not link parameters";
        } else {
            owner->addLink(producer->getId(), listener);
            // The window passed as `except` is left out of the announcement, while all others
            // receive the new link.
            for (auto& [number, window] : windows_)
                if (window != except)
                    window->addLink(producer, listener);
            appendLink({producer, listener});
        }
    }
    if (refusal.empty()) {
        // Quiet links are the rebuilds of loading and undoing, whose callers
        // keep the modified mark themselves.
        if (!quiet)
            markLinkChanged(listener, producer);
        return true;
    }
    // Shown without the pool's lock: the message may wait for the user.
    UserMessenger::message(refusal, UserMessenger::Error, UserMessenger::ButtonOK, false);
    return false;
}

void ParameterPool::unlink(Parameter* producer, Parameter* listener, ParameterPoolGUI* except)
{
    if (!producer || !listener)
        return;
    bool removed = false;
    {
        MutexLocker locker(mutex_);
        if (!locked(locker, "unlink"))
            return;
        if (ParameterSource* owner = producer->getOwner())
            owner->removeLink(producer->getId(), listener);
        for (auto& [number, window] : windows_)
            if (window != except)
                window->removeLink(producer, listener);
        // Looked up before eraseLink, since afterwards there is no telling whether the pool had
        // the link. Only a recorded link marks the patch modified, though the owner and the
        // windows are told in either case.
        removed = std::find(links_.begin(), links_.end(), ParameterLink{producer, listener}) != links_.end();
        eraseLink({producer, listener});
    }
    if (removed)
        markLinkChanged(listener, producer);
}

bool ParameterPool::locked(const MutexLocker& locker, const char* caller)
{
    // Logs a failed lock under the caller's name. Every caller must return on false, because the
    // pool's tables may then be in use by another thread.
    if (!locker)
        Log::error("ParameterPool::%s MutexLocker FAILED!", caller);
    return static_cast<bool>(locker);
}

} // namespace tarvik
