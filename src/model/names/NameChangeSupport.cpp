/*
 * Turns a rename broadcast into text updates of the link window. nameChanged sorts the object into
 * source or parameter; both paths first set the item text in the two trees, then go through the
 * link rows and have rewriteRow recompute those that show the name. Checks ahead of the row loops
 * end the work early when no row can be affected.
 */
#include "model/names/NameChangeSupport.h"

#include "model/names/NameChangeBroadcaster.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroupAccess.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPoolGUI.h"
#include "model/parameters/ParameterSource.h"
#include "model/parameters/QualifiedParameterName.h"

namespace tarvik {

namespace {

// Whether the source owns the parameter or is a group enclosing its owner.
bool ownsOrEncloses(const ParameterSource* source, const Parameter* parameter)
{
    if (!parameter)
        return false;
    if (parameter->getOwner() == source)
        return true;
    // Climbs from the group around the owner module outwards. For a module in an inner group that
    // lies in an outer one, renaming the outer group matches on the second round; the loop ends
    // when there is no further parent.
    for (const Nodlet* m = NodletGroupAccess::parentOf(parameter->getOwnerModule()); m;
         m = NodletGroupAccess::parentOf(m))
        if (static_cast<const ParameterSource*>(m) == source)
            return true;
    return false;
}

// Whether the source is a group, whose rename touches the rows of the
// modules inside it.
bool isGroup(ParameterSource* source)
{
    // Without an installed access object nothing counts as a group.
    NodletGroupAccess* access = NodletGroupAccess::installed();
    Nodlet* module = source->asNodlet();
    return access && module && access->asGroup(module);
}

bool sameOwnerAndId(const Parameter* a, const Parameter* b)
{
    return a && b && a->getOwner() == b->getOwner() && a->getId() == b->getId();
}

} // namespace

NameChangeSupport::NameChangeSupport(ParameterPoolGUI* window) : window_(window) {}

NameChangeSupport::~NameChangeSupport()
{
    if (NameChangeBroadcaster* broadcaster = NameChangeBroadcaster::existing())
        broadcaster->removeListener(this);
}

void NameChangeSupport::nameChanged(NamedObject* object, const std::string& formerName,
                                    const std::string& newName)
{
    (void)formerName;
    if (!object || !window_)
        return;
    // The source test comes first, so an object that is both is treated as a source; one that is
    // neither changes nothing.
    if (auto* source = dynamic_cast<ParameterSource*>(object))
        sourceRenamed(source, newName);
    else if (auto* parameter = dynamic_cast<Parameter*>(object))
        parameterRenamed(parameter, newName);
}

void NameChangeSupport::rewriteRow(std::size_t row, Parameter* source, Parameter* target)
{
    std::string sourceText;
    std::string targetText;
    // NamedObject::setName stores the name before it broadcasts, so names read while these texts
    // are built are already the new ones.
    qualifiedParameterName(source, sourceText);
    qualifiedParameterName(target, targetText);
    window_->setLinkRowTexts(row, sourceText, targetText);
}

void NameChangeSupport::sourceRenamed(ParameterSource* source, const std::string& newName)
{
    const std::string uid = source->getUID();
    window_->setModuleItemText(ParameterPoolGUI::SourceTree, uid, newName);
    window_->setModuleItemText(ParameterPoolGUI::TargetTree, uid, newName);
    // A module that is no group names only the rows of its own parameters,
    // so one with none reads no row (a paste names every module it makes).
    if (!window_->hasRowsOwnedBy(source) && !isGroup(source))
        return;

    for (std::size_t row = 0, rows = window_->getLinkRowCount(); row < rows; ++row) {
        Parameter* from = nullptr;
        Parameter* to = nullptr;
        if (!window_->getLinkRow(row, from, to))
            continue;
        // The name can stand at either end of a link; both texts of the row are rewritten even if
        // one end matches.
        if (ownsOrEncloses(source, from) || ownsOrEncloses(source, to))
            rewriteRow(row, from, to);
    }
}

void NameChangeSupport::parameterRenamed(Parameter* parameter, const std::string& newName)
{
    if (ParameterSource* owner = parameter->getOwner()) {
        const std::string uid = owner->getUID();
        window_->setParameterItemText(ParameterPoolGUI::SourceTree, uid, parameter, newName);
        window_->setParameterItemText(ParameterPoolGUI::TargetTree, uid, parameter, newName);
    }
    if (!window_->isLinkedParameter(parameter))
        return;
    for (std::size_t row = 0, rows = window_->getLinkRowCount(); row < rows; ++row) {
        Parameter* from = nullptr;
        Parameter* to = nullptr;
        if (!window_->getLinkRow(row, from, to))
            continue;
        // Compares owner and id, not addresses, so another Parameter object standing for the same
        // parameter matches too.
        if (sameOwnerAndId(from, parameter) || sameOwnerAndId(to, parameter))
            rewriteRow(row, from, to);
    }
}

} // namespace tarvik
