/*
 * Runs the shared steps the other way round: Do unwraps the adapter and Undo wraps the group
 * again. Since unwrap relinks whatever savedLinks_ holds, Do must first fill it with the adapter's
 * present links, rewritten to name the inner group.
 */
#include "editor/commands/adapters/DSPUnAdaptCommand.h"

#include "engine/DSPAdapter.h"
#include "model/groups/NodletGroup.h"

namespace tarvik {

DSPUnAdaptCommand::DSPUnAdaptCommand(NodletGroup* parent, DSPAdapter* adapter, NodletInstance* instance,
                                     bool resampling, double factor)
    : DSPAdaptCommandBase(_("DSP Unadapt"), instance, parent, resampling, factor)
{
    if (!adapter)
        return;
    adapterUID_ = adapter->uidRef();
    if (adapter->getGroup())
        groupUID_ = adapter->getGroup()->uidRef();
}

bool DSPUnAdaptCommand::Do()
{
    markModified();
    savedLinks_.clear();
    NodletGroup* parent = findGroup(parentUID_);
    auto* adapter = dynamic_cast<DSPAdapter*>(findNodletByUID(adapterUID_));
    if (!parent || !adapter || !adapter->getGroup())
        return false;
    const std::string inner = adapter->getGroup()->uidRef();
    std::vector<Link> links;
    NodletGroup::getLinksOf(parent->getLinks(), adapterUID_, links);
    // With adapter A around group G, X to A and A to Y are saved as X to G and G to Y; pin numbers
    // stay unchanged, and a link from A to itself has both ends renamed.
    for (Link link : links) {
        if (link.producerUID == adapterUID_)
            link.producerUID = inner;
        if (link.listenerUID == adapterUID_)
            link.listenerUID = inner;
        savedLinks_.push_back(link);
    }
    return unwrap();
}

bool DSPUnAdaptCommand::Undo()
{
    restoreModified();
    return undone(wrap());
}

} // namespace tarvik
