// The polyphony adapter's voices: construction, cloning through a selection
// document in memory, voice-count changes and the links that make clones
// follow the first voice.
#include "modules/adapters/PolyphonicNodlet.h"

#include "document/xml/XMLSerializer.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "model/registry/Factory.h"
#include "model/registry/InstantiationException.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <sstream>

namespace tarvik {

namespace {

constexpr const char* kWrongGroup = "Group to polyphonise is wrong!";
constexpr const char* kSaveSelectionFailed = "Major error occurred while trying to save selection";

// Ids that followFirstVoice passes over: the clone neither takes over their value nor gets a link
// for them.
bool notCopied(int id)
{
    return id == Nodlet::ParamOpenUI || id == Nodlet::ParamPresetNumber || id == Nodlet::ParamMutate ||
           id == Nodlet::ParamRandomize;
}

// The group and every module inside it, at any depth.
bool isInside(NodletGroup* group, const std::string& uid)
{
    return uid == group->uidRef() || group->hasNodlet(uid);
}

// Every module inside the group, at any depth (the group itself not).
void modulesInside(NodletGroup* group, std::vector<Nodlet*>& out)
{
    // A nested group is listed before its own members, and empty map entries are skipped.
    for (const auto& [uid, child] : group->getChildMap()) {
        if (!child)
            continue;
        out.push_back(child);
        if (auto* inner = dynamic_cast<NodletGroup*>(child))
            modulesInside(inner, out);
    }
}

// Whether both ends of the link are modules inside the voice (the voice
// itself not) and it is no export's own pair: a link of the voice's own.
bool isInnerLink(NodletGroup* voice, const ParameterLink& link, const std::string& from, const std::string& to)
{
    return from != voice->uidRef() && to != voice->uidRef() && voice->hasNodlet(from) && voice->hasNodlet(to) &&
           !isExportPair(link.producer, link.listener);
}

// Looks for the listener by address among the links of one parameter, so that callers can avoid
// making the same link twice.
bool linksTo(const ParameterSource& owner, int id, const Parameter* listener)
{
    std::vector<ParameterSource::LinkPair> pairs;
    owner.getLinks(id, pairs);
    return std::any_of(pairs.begin(), pairs.end(),
                       [listener](const ParameterSource::LinkPair& pair) { return pair.second == listener; });
}

} // namespace

// Tests the group and puts the reason into why only when the answer is false. The smallest group
// that passes has one MIDI input and two sample outputs: one that the adapter shows and the last
// one, which reports activity.
bool PolyphonicNodlet::canServe(NodletGroup* group, std::string& why)
{
    if (!group) {
        why = "no group";
        return false;
    }
    if (group->getNumOutputs(SignalSample) < 2)
        why = "the group needs two sample outputs or more (the last one tells when a voice is silent)";
    else if (group->getNumInputs(SignalMIDI) != 1)
        why = "the group needs exactly one MIDI input";
    else if (group->getNumInputs(SignalMagnitude) > 0 || group->getNumInputs(SignalFrequency) > 0)
        why = "voices take no spectral input";
    else
        return true;
    return false;
}

// Takes over the group as the first voice and builds the clones from it. The order matters: the
// links are saved and the template is written while the pool still knows the group, then the group
// leaves the pool, the adapter takes on its pins, the clones are made, and only then are the links
// restored. An unsuitable group makes it throw before anything is changed, so the caller keeps the
// group.
PolyphonicNodlet::PolyphonicNodlet(NodletContext* context, NodletGroup* group, uint64_t polyphony,
                                   const CloneProgress& progress)
{
    std::string why;
    if (!canServe(group, why)) {
        Log::error("%s %s", kWrongGroup, why.c_str());
        throw InstantiationException(std::string(kWrongGroup) + " " + why);
    }
    setContext(context);
    polyphony = std::min<uint64_t>(polyphony, kMaxPolyphony);

    // The links of the group and of everything inside it, kept by UID: the
    // pool forgets them when the group leaves it, and the voice template
    // must carry the inner ones to the clones.
    ParameterPool& pool = *ParameterPool::instance();
    // Each end is kept as owner UID and parameter id, not as a pointer, so that an end on the
    // group itself can be moved to the adapter. A link to the group's parameter 5 becomes one to
    // the adapter's parameter 5.
    std::vector<SavedLink> saved;
    for (const ParameterLink& link : pool.getLinks()) {
        const std::string from = ownerUID(link.producer);
        const std::string to = ownerUID(link.listener);
        if (isInside(group, from) || isInside(group, to))
            saved.push_back({from, link.producer->getId(), to, link.listener->getId()});
    }
    // The group has to be in the list before the template is written, because the template is made
    // from first().
    voices_.push_back(group);
    const std::string text = writeVoiceTemplate();
    pool.unregisterGroup(group, true);

    declare(kTypeId, group->getInstanceName()).window(group->getGUIType());
    // "Open UI" opens the first voice's window, whatever window kind it has.
    keepOpenUIParameter();
    // Indexed by direction, then signal type. Pins with a type outside the known range are left
    // out of the count.
    uint32_t counts[2][kSignalTypeCount] = {};
    for (int32_t direction : {Inputs, Outputs})
        for (const PinInfo& pin : group->getConnectors(direction))
            if (pin.type >= 0 && pin.type < kSignalTypeCount)
                ++counts[direction][pin.type];
    // canServe required two sample outputs or more, so this cannot wrap below zero. A group with
    // three sample outputs gives an adapter with two.
    --counts[Outputs][SignalSample];  // the activity output stays inside
    for (int32_t type = 0; type < kSignalTypeCount; ++type)
        Nodlet::setChannels(type, counts[Inputs][type], counts[Outputs][type]);
    bodyGeometry().setBodies(group->getGeometries());

    // makeClones may return fewer clones than asked for; the adapter then works with those it got.
    // cloneUIDs_ holds no entry for the first voice, so its entry i belongs to voices_[i + 1], and
    // the two lists have to grow and shrink together.
    for (Clone& clone : makeClones(text, polyphony, progress)) {
        followFirstVoice(clone.voice);
        voices_.push_back(clone.voice);
        cloneUIDs_.push_back(std::move(clone.uids));
    }
    // The first voice is not counted: polyphony 4 means five groups in voices_.
    polyphony_ = voices_.size() - 1;

    // A saved link is dropped when either end can no longer be found.
    for (const SavedLink& link : saved) {
        Parameter* from = resolve(link.producerUID, link.producerId);
        Parameter* to = resolve(link.listenerUID, link.listenerId);
        if (from && to)
            pool.link(from, to, nullptr, true);
    }
    // Runs after the links are back in the pool, since it reads them to tell which parameters are
    // modulated inside the voice.
    followInnerParameters();
    // These marks tie the group to this adapter by UID; takeFirstVoice clears them when the group
    // is given back.
    group->polyphonyMarked = true;
    group->polyphonyOwnerUID = uidRef();
    group->wrapperMarked = true;
    group->wrapperOwnerUID = uidRef();
}

// Deletes from the last voice to the first. The first voice holds the links to the clones, so it
// has to live until each clone has been unlinked from it: with three voices the order is 2, 1, 0.
PolyphonicNodlet::~PolyphonicNodlet()
{
    releaseVoices();
    for (size_t i = released_.size(); i-- > 0;) {
        if (i > 0)
            unfollow(released_.front(), released_[i]);
        delete released_[i];
    }
}

// Finds the parameter that now stands for a saved link end. The first voice's own UID leads to the
// adapter's parameter of the same id; other UIDs are looked up as modules, and null comes back
// when there is none.
Parameter* PolyphonicNodlet::resolve(const std::string& uid, int id) const
{
    if (NodletGroup* voice = first(); voice && uid == voice->uidRef())
        return getParameter(id);
    Nodlet* module = findNodletByUID(uid);
    return module ? module->getParameter(id) : nullptr;
}

// Sets up what processing needs: the voice states, the adapter's connectors and a walk for each
// voice. Afterwards the adapter's pins take the names of the first voice's pins, so the connectors
// have to be allocated before.
bool PolyphonicNodlet::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    allocateVoiceStates();
    allocateConnectors();
    // Each voice runs its members through a compiled walk of its own.
    for (NodletGroup* v : voices_)
        publishGroupWalks(*v);
    NodletGroup* voice = first();
    if (!voice)
        return true;
    // Pins are paired by signal type and index within the type, not by position in the list. The
    // adapter has one sample output fewer than the voice, so one voice pin finds no partner.
    for (int32_t direction : {Inputs, Outputs}) {
        std::vector<PinInfo>& voicePins = voice->getConnectors(direction);
        for (PinInfo& pin : getConnectors(direction))
            for (const PinInfo& v : voicePins)
                if (v.type == pin.type && v.indexInType == pin.indexInType)
                    pin.name = v.name;
    }
    return true;
}

// Cloning

std::string PolyphonicNodlet::writeVoiceTemplate()
{
    // Writes the first voice and its parameter links as a selection document in memory. An empty
    // string means that there is no voice or that the stream failed, and makeClones answers it
    // with no clones.
    NodletGroup* group = first();
    if (!group)
        return {};
    group->prepareSave();
    Log::info("--saveSelection group in");
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NodletSelection>\n";
    try {
        XMLSerializer serializer;
        serializer.saveNodletGroup(out, group, 1);
        XMLSerializer::saveParameterLinks(out, group, true);
    } catch (const std::exception& e) {
        Log::error("%s: %s", kSaveSelectionFailed, e.what());
        UserMessenger::message(kSaveSelectionFailed, UserMessenger::Error);
    }
    out << "</NodletSelection>";
    Log::info("--saveSelection group out");
    return out ? out.str() : std::string();
}

// Builds up to count copies of the first voice, each by reading the same text again. It stops at
// the first copy that fails, so callers must compare the size of the result with count. The voices
// belong to the caller and do not follow the first voice yet.
std::vector<PolyphonicNodlet::Clone> PolyphonicNodlet::makeClones(const std::string& text, size_t count,
                                                                   const CloneProgress& progress)
{
    std::vector<Clone> clones;
    NodletGroup* reference = first();
    if (text.empty() || !reference)
        return clones;
    std::vector<std::string> inside;
    reference->getChildUIDs(inside);
    // The voices are the first voice again, not modules of the user's.
    Factory::Uncounted uncounted;
    for (size_t i = 1; i <= count; ++i) {
        // A temporary group that receives the loaded selection and ends with this pass; the voice
        // is taken out of it before that.
        NodletGroup holder(nullptr);
        holder.init(getContext(), reference->getDSPInfo());
        // No block reaches the voice before the swap below: its steps run
        // beside the blocks.
        NodletRunState::of(holder).builtAside = true;
        // A new serializer for each pass, because its replacement map is kept as this one clone's
        // record of original UID to clone UID.
        XMLSerializer serializer;
        serializer.buildSelection(text, &holder, getContext(), nullptr, true, nullptr, false);
        std::vector<std::string> built;
        holder.getChildUIDs(built);
        Nodlet* module = built.empty() ? nullptr : holder.removeNodlet(built.front(), true, true);
        auto* voice = dynamic_cast<NodletGroup*>(module);
        if (!voice) {
            // The module is null when nothing was built, which delete accepts, or is something
            // other than a group.
            delete module;
            Log::error("Polyphonic adapter: voice %zu could not be made", i);
            break;
        }
        // buildSelection ran the clone's final load step.
        voice->setParentGroup(getParentGroup());
        voice->bypassSinks();
        Clone clone;
        clone.voice = voice;
        clone.uids = serializer.uidReplacements;
        clones.push_back(std::move(clone));
        // The callback is optional, as setVoiceCount passes an empty one. It counts from 1 to
        // count.
        if (progress)
            progress(i, count);
    }
    return clones;
}

// Lists the parameters that clones take from the first voice: the visible ones, then the remote
// ones with an id of 0 or more that are not listed yet. followFirstVoice and unfollow both use
// this list, so a change here affects making and removing the links alike.
void PolyphonicNodlet::collectFollowed(NodletGroup* reference, std::vector<Parameter*>& out) const
{
    reference->getVisibleParameters(out);
    std::vector<Parameter*> remote;
    reference->getRemoteParameters(remote);
    for (Parameter* p : remote)
        if (p->getId() >= 0 && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
}

// Makes a clone's own parameters equal to the first voice's and then links them, matched by id.
// The link runs from the first voice to the clone, so later changes travel that way only.
void PolyphonicNodlet::followFirstVoice(NodletGroup* voice)
{
    std::vector<Parameter*> followed;
    collectFollowed(first(), followed);
    for (Parameter* p : followed) {
        if (notCopied(p->getId()) || !p->getOwner())
            continue;
        Parameter* q = voice->getParameter(p->getId());
        if (!q)
            continue;
        // The present value is copied before the link is made, so that the clone does not have to
        // wait for the next change to match. Strings have a value call of their own.
        if (p->getType() == Parameter::StringType) {
            q->setValue(p->getStringValue());
        } else {
            double value = 0.0;
            p->getValue(value);
            q->setValue(value);
        }
        p->getOwner()->addLink(p->getId(), q);
    }
}

// Undoes followFirstVoice and followInnerParameters for one clone. Both groups must still be
// alive, so it has to run before either is deleted. Null arguments and a voice paired with itself
// are ignored.
void PolyphonicNodlet::unfollow(NodletGroup* reference, NodletGroup* voice)
{
    if (!reference || !voice || reference == voice)
        return;
    std::vector<Parameter*> followed;
    collectFollowed(reference, followed);
    for (Parameter* p : followed)
        if (Parameter* c = voice->getParameter(p->getId()); c && p->getOwner())
            p->getOwner()->removeLink(p->getId(), c);
    unfollowInner(reference, voice);
}

// Links the parameters of each module inside the first voice to the same parameters of its
// counterpart in every clone, except those that take part in a link inside the voice. It can be
// run again at any time: it adds only missing links and removes those whose parameter has since
// become modulated.
void PolyphonicNodlet::followInnerParameters()
{
    NodletGroup* reference = first();
    if (!reference || cloneUIDs_.empty())
        return;
    // What a link inside the first voice moves, or is moved by, is each
    // voice's own modulation.
    std::set<const Parameter*> ownModulation;
    if (ParameterPool* pool = ParameterPool::existing())
        for (const ParameterLink& link : pool->getLinks()) {
            if (!isInnerLink(reference, link, ownerUID(link.producer), ownerUID(link.listener)))
                continue;
            // Both ends are left out. If an inner module moves a filter's cutoff, each clone has
            // its own copy of that module move its own cutoff, and a link from the first voice
            // would overwrite that movement.
            ownModulation.insert(link.producer);
            ownModulation.insert(link.listener);
        }
    std::vector<Parameter*> parameters;
    for (const auto& uids : cloneUIDs_) {
        for (const auto& [uid, cloneUID] : uids) {
            // The group itself is passed over here, because followFirstVoice has linked its
            // parameters. A UID whose module has since left the first voice is dropped by the
            // check below.
            Nodlet* module = uid == reference->uidRef() ? nullptr : findNodletByUID(uid);
            Nodlet* counterpart = module ? findNodletByUID(cloneUID) : nullptr;
            if (!counterpart || counterpart == module || !reference->hasNodlet(uid))
                continue;
            parameters.clear();
            module->getParameters(parameters);
            for (Parameter* p : parameters) {
                Parameter* q = p->getId() >= 0 ? counterpart->getParameter(p->getId()) : nullptr;
                // A module may list a parameter that belongs to another one; only parameters it
                // owns are linked through it.
                if (!q || q == p || p->getOwner() != module)
                    continue;
                // Four cases: a wanted link that is missing is made, an unwanted one that exists
                // is removed, and the other two stay as they are.
                const bool wanted = !ownModulation.count(p);
                const bool linked = linksTo(*module, p->getId(), q);
                if (wanted && !linked)
                    module->addLink(p->getId(), q);
                else if (!wanted && linked)
                    module->removeLink(p->getId(), q);
            }
        }
    }
}

// Finds the links by going through every module of the first voice and looking for listeners that
// live inside the clone. It does not use cloneUIDs_, because setVoiceCount and releaseVoices have
// already dropped the clone's entry when this runs.
void PolyphonicNodlet::unfollowInner(NodletGroup* reference, NodletGroup* voice)
{
    std::vector<Nodlet*> inside;
    modulesInside(reference, inside);
    std::vector<LinkPair> pairs;
    for (Nodlet* module : inside) {
        pairs.clear();
        // The pairs are collected first, so that removing links does not disturb the loop over
        // them.
        module->ParameterSource::getAllLinks(pairs);
        for (const auto& [producer, listener] : pairs)
            if (producer && listener && voice->hasNodlet(ownerUID(listener)))
                module->removeLink(producer->getId(), listener);
    }
}

// Repeats each link between two modules of the first voice inside every clone by translating both
// UIDs. A link from module A, parameter 3, to module B, parameter 5, becomes one between the
// clone's copies of A and B with the same ids. A clone without a copy of either module is skipped.
void PolyphonicNodlet::copyInnerLinks()
{
    NodletGroup* reference = first();
    ParameterPool* pool = ParameterPool::existing();
    if (!reference || !pool || cloneUIDs_.empty())
        return;
    for (const ParameterLink& link : pool->getLinks()) {
        const std::string from = ownerUID(link.producer);
        const std::string to = ownerUID(link.listener);
        if (!isInnerLink(reference, link, from, to))
            continue;
        for (const auto& uids : cloneUIDs_) {
            auto producer = uids.find(from);
            auto listener = uids.find(to);
            if (producer == uids.end() || listener == uids.end())
                continue;
            Nodlet* a = findNodletByUID(producer->second);
            Nodlet* b = findNodletByUID(listener->second);
            Parameter* p = a ? a->getParameter(link.producer->getId()) : nullptr;
            Parameter* q = b ? b->getParameter(link.listener->getId()) : nullptr;
            if (!p || !q)
                continue;
            // The clone may have this link already, from its template or an earlier run, and must
            // not get it twice.
            std::vector<LinkPair> existing;
            a->getLinks(p->getId(), existing);
            const bool made = std::any_of(existing.begin(), existing.end(),
                                          [q](const LinkPair& pair) { return pair.second == q; });
            if (!made)
                pool->link(p, q, nullptr, true);
        }
    }
}

// Voice count

bool PolyphonicNodlet::setVoiceCount(uint64_t polyphony)
{
    // Changes the number of clones and keeps the first voice. New clones are built and linked
    // before the lock is taken, and surplus ones are deleted after it is released, so blocks wait
    // only for the exchange of the lists. False means that there was no first voice, that a clone
    // could not be made or that the lock was not obtained; the voice list is then as before.
    polyphony = std::min<uint64_t>(polyphony, kMaxPolyphony);
    NodletGroup* reference = first();
    if (!reference)
        return false;
    std::vector<Clone> added;
    if (polyphony > polyphony_) {
        const size_t missing = polyphony - polyphony_;
        added = makeClones(writeVoiceTemplate(), missing, {});
        // All or nothing, unlike the constructor: a partial set of clones is deleted and the old
        // count stays.
        if (added.size() < missing) {
            for (Clone& clone : added)
                delete clone.voice;
            return false;
        }
        for (Clone& clone : added) {
            followFirstVoice(clone.voice);
            publishGroupWalks(*clone.voice);
        }
    }

    // Only the swap happens under the lock: a block that holds it finishes
    // with every voice it uses still alive, and no block starts until the
    // new voices and states are in place. Without the lock nothing changes.
    if (!voiceLock_.lock()) {
        for (Clone& clone : added)
            delete clone.voice;
        return false;
    }
    std::vector<NodletGroup*> removed;
    // Going from polyphony 4 to 2 shrinks the list from five groups to three. The limit is at
    // least 1, so the first voice is never removed, and cloneUIDs_ loses one entry with each
    // voice.
    while (voices_.size() > polyphony + 1) {
        removed.push_back(voices_.back());
        voices_.pop_back();
        cloneUIDs_.pop_back();
    }
    for (Clone& clone : added) {
        voices_.push_back(clone.voice);
        cloneUIDs_.push_back(std::move(clone.uids));
    }
    polyphony_ = voices_.size() - 1;
    // Before init there is neither DSP info nor a state, and init allocates the states itself.
    // Otherwise they must match the new voice count, and every voice starts free again.
    if (getDSPInfo() || !states_.empty())
        allocateVoiceStates();
    voiceLock_.unlock();

    // These voices are out of the list by now. The links from the first voice have to go before
    // the clone they point to.
    for (NodletGroup* voice : removed) {
        unfollow(reference, voice);
        delete voice;
    }
    // New clones need their inner links, which are found through the cloneUIDs_ entries added
    // above.
    if (!added.empty())
        followInnerParameters();
    return true;
}

// Empties the voice list and its states but deletes nothing: the groups move to released_ in the
// same order, first voice in front. That keeps the locked part short and lets the caller unlink
// the clones before deleting them.
void PolyphonicNodlet::releaseVoices()
{
    const bool locked = voiceLock_.lock();
    released_.insert(released_.end(), voices_.begin(), voices_.end());
    voices_.clear();
    cloneUIDs_.clear();
    polyphony_ = 0;
    freeVoiceStates();
    if (locked)
        voiceLock_.unlock();
}

// Gives the first voice back to the caller, who then owns it, and deletes the clones. The swap
// empties released_, so the destructor does not delete the returned group. The adapter has no
// voices afterwards, and a second call returns null.
NodletGroup* PolyphonicNodlet::takeFirstVoice()
{
    releaseVoices();
    std::vector<NodletGroup*> voices;
    voices.swap(released_);
    if (voices.empty())
        return nullptr;
    NodletGroup* voice = voices.front();
    for (size_t i = voices.size(); i-- > 1;) {
        unfollow(voice, voices[i]);
        delete voices[i];
    }
    voice->polyphonyMarked = false;
    voice->polyphonyOwnerUID.clear();
    voice->wrapperMarked = false;
    voice->wrapperOwnerUID.clear();
    return voice;
}

// Starts every voice as free, with one MIDI buffer for the one MIDI input that canServe demands.
// The reserved room lets freeVoices_ and candidates_ hold every voice, and each buffer 32 events,
// without allocating later.
void PolyphonicNodlet::allocateVoiceStates()
{
    const size_t count = voices_.size();
    states_.assign(count, VoiceState{});
    freeVoices_.clear();
    freeVoices_.reserve(count);
    candidates_.clear();
    candidates_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        freeVoices_.push_back(static_cast<int32_t>(i));
        states_[i].free = true;
        states_[i].midi.resize(1);
        states_[i].midi[0].reserve(32);
    }
}

void PolyphonicNodlet::freeVoiceStates()
{
    states_.clear();
    freeVoices_.clear();
    candidates_.clear();
}

// Lifecycle carried to the voices

void PolyphonicNodlet::setParentGroup(NodletGroup* group)
{
    Nodlet::setParentGroup(group);
    for (NodletGroup* voice : voices_)
        voice->setParentGroup(group);
}

void PolyphonicNodlet::prepareSave()
{
    // Only the first voice is prepared, since it is the one that the voice template is written
    // from.
    storeCustomBodyColour();
    if (NodletGroup* voice = first())
        voice->prepareSave();
}

void PolyphonicNodlet::finishLoad()
{
    // The first voice finishes loading before its inner links are copied to the clones. The last
    // step then drops follower links of parameters that those links modulate.
    if (NodletGroup* voice = first())
        voice->finishLoad();
    copyInnerLinks();
    followInnerParameters();
}

void PolyphonicNodlet::start()
{
    // Starts the direct members of each voice; the voice groups themselves get no start call.
    for (NodletGroup* voice : voices_)
        for (const auto& [uid, child] : voice->getChildMap())
            child->start();
}

void PolyphonicNodlet::stop()
{
    // The outputs of the adapter and of each voice are cleared as well, so that nothing of the
    // last block remains in them.
    clearTypedBuffers(Outputs, kAllSignalTypes);
    for (NodletGroup* voice : voices_) {
        voice->clearTypedBuffers(Outputs, kAllSignalTypes);
        for (const auto& [uid, child] : voice->getChildMap())
            child->stop();
    }
}

void PolyphonicNodlet::setProcessingMode(int32_t mode, bool notify)
{
    Nodlet::setProcessingMode(mode, notify);
    // The caller's choice about notifying applies to the adapter alone; the first voice always
    // changes with notify off.
    if (NodletGroup* voice = first())
        voice->setProcessingMode(mode, false);
}

void PolyphonicNodlet::offlineChanged()
{
    for (NodletGroup* voice : voices_)
        voice->offlineChanged();
}

bool PolyphonicNodlet::resetDSPInfo(DSPInfo* dsp)
{
    bool ok = Nodlet::resetDSPInfo(dsp);
    // After the first failure the remaining voices are not asked, and the result is false.
    for (NodletGroup* voice : voices_)
        if (ok)
            ok = voice->resetDSPInfo(dsp);
    return ok;
}

} // namespace tarvik
