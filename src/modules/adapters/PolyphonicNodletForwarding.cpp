// What is the polyphony adapter's own in standing for its first voice:
// WrapperNodlet forwards identity, window, geometry, properties, presets
// and parameters; the UID marks and the link tables are handled here.
#include "modules/adapters/PolyphonicNodlet.h"

#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"

#include <algorithm>

namespace tarvik {

Nodlet* PolyphonicNodlet::wrapped() const
{
    // Null once the voices have been handed out, so callers have to cope with an adapter that
    // stands for nothing.
    return first();
}

void PolyphonicNodlet::getRunGroups(std::vector<Nodlet*>& out) const
{
    out.insert(out.end(), voices_.begin(), voices_.end());
}

bool PolyphonicNodlet::firesOwnUpdate(int id) const
{
    return id == NodletGroup::ParamSetAsCurrent || isKept(id);
}

void PolyphonicNodlet::setUID(const std::string& newUID)
{
    // The adapter takes the UID first, because both marks on the first voice are then read back
    // from uidRef(); a voice marked earlier would carry the old UID.
    Nodlet::setUID(newUID);
    if (NodletGroup* voice = first()) {
        voice->polyphonyOwnerUID = uidRef();
        voice->wrapperOwnerUID = uidRef();
    }
}

void PolyphonicNodlet::addLink(int id, Parameter* listener)
{
    // The same test decides in removeLink, so a link is looked for in the table it was added to.
    // With no first voice the adapter's own table serves for every id.
    if (isKeptNoFades(id) || !first())
        Nodlet::addLink(id, listener);
    else
        first()->addLink(id, listener);
}

void PolyphonicNodlet::removeLink(int id, Parameter* listener)
{
    if (isKeptNoFades(id) || !first())
        Nodlet::removeLink(id, listener);
    else
        first()->removeLink(id, listener);
}

void PolyphonicNodlet::getAllLinks(std::vector<LinkPair>& out) const
{
    std::vector<LinkPair> all;
    NodletGroup* voice = first();
    if (voice) {
        std::vector<LinkPair> fromVoice;
        voice->getAllLinks(fromVoice);
        // Matches only built-ins owned by the voice group itself; a parameter of a module inside
        // the voice with the same id stays in the list.
        auto builtinOfVoice = [voice](Parameter* p) {
            return p && p->getOwner() == voice && isKeptNoFades(p->getId());
        };
        for (const LinkPair& pair : fromVoice)
            if (!builtinOfVoice(pair.first) && !builtinOfVoice(pair.second))
                all.push_back(pair);
    }
    std::vector<LinkPair> own;
    ParameterSource::getAllLinks(own);
    all.insert(all.end(), own.begin(), own.end());
    for (const LinkPair& pair : all) {
        const std::string listener = pair.second && pair.second->getOwner() ? pair.second->getOwner()->getUID() : "";
        // Owners are compared by UID over all voices, the first included, so a pair that drives a
        // parameter of a voice group itself is not reported.
        const bool toVoice = std::any_of(voices_.begin(), voices_.end(),
                                         [&](NodletGroup* v) { return v->uidRef() == listener; });
        if (!toVoice)
            out.push_back(pair);
    }
}

} // namespace tarvik
