/*
 * Makes a group's exported parameters match a list of entries, and supplies the ids, names and
 * starting entries for such a list. An export and an entry are paired by the owner and id of the
 * inner parameter, not by the export's own id, so a changed id reads as a move rather than as a
 * removal and an addition. commit works in a fixed order: columns, names and kinds, removals,
 * renumbering, additions, then the window and the event. A new id means a new VirtualParameter, so
 * renumber records the old one's links first and makes them again through the ParameterPool.
 */
#include "widgets/parameters/ExportedParametersCommit.h"

#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tarvik {

namespace {

// Compares owner and id instead of the two pointers. An export without a target, or an entry
// without a source, matches nothing: such an export ends up among the removals and such an entry
// among the additions.
bool exportMatches(const VirtualParameter& exported, const ExportEntry& entry)
{
    const Parameter* target = exported.getTarget();
    return target && entry.source && target->getOwner() == entry.source->getOwner() &&
        target->getId() == entry.source->getId();
}

// Brings the export's kind and name to the entry's; true when one changed.
bool takeKindAndName(VirtualParameter& exported, const ExportEntry& entry)
{
    bool changed = false;
    if (exported.getGUIKind() != entry.guiKind) {
        exported.setGUIKind(entry.guiKind);
        changed = true;
    }
    if (exported.getName() != entry.name) {
        exported.setName(entry.name);
        changed = true;
    }
    return changed;
}

using IdPair = std::pair<int32_t, Parameter*>;
using IdLink = std::pair<int32_t, int32_t>;

// Empties the replaced-export stores of the group and of each enclosing group up to the outermost.
// With deleteHeld the parameters in them are destroyed as well; without it they are merely
// forgotten.
void clearReplacedExports(NodletGroup& group, bool deleteHeld)
{
    for (NodletGroup* g = &group; g; g = g->getParentGroup()) {
        auto& store = g->getReplacedExports();
        if (deleteHeld)
            for (auto& [id, replaced] : store)
                delete replaced.parameter;
        store.clear();
    }
}

// Gives exported parameters new ids, keeping the links they take part in.
void renumber(NodletGroup& group, const std::vector<std::pair<VirtualParameter*, const ExportEntry*>>& moves)
{
    ParameterPool* pool = ParameterPool::instance();
    // Maps old ids to new ones. The lookups below use a parameter's present id, so every link has
    // to be translated before the swap. With exports 3 and 4 moving to 0 and 1, a link from 3 to 4
    // is kept as (0, 1).
    std::map<int32_t, int32_t> newIds;
    for (const auto& [exported, entry] : moves)
        newIds[exported->getId()] = entry->id;
    auto renumbered = [&](const Parameter* p) { return p->getOwner() == &group && newIds.count(p->getId()) > 0; };
    auto idAfter = [&](const Parameter* p) { return renumbered(p) ? newIds[p->getId()] : p->getId(); };

    std::vector<ParameterLink> links;
    if (pool)
        pool->getLinksOf(&group, links);
    std::vector<IdPair> outgoing;
    std::vector<IdPair> incoming;
    std::vector<IdLink> inner;
    for (const ParameterLink& link : links) {
        if (!link.producer || !link.listener)
            continue;
        const bool producerHere = link.producer->getOwner() == &group;
        const bool listenerHere = link.listener->getOwner() == &group;
        // When both ends belong to the group, either object may be replaced, so both are kept as
        // ids. A link that touches no renumbered export is left alone.
        if (producerHere && listenerHere) {
            if (renumbered(link.producer) || renumbered(link.listener))
                inner.emplace_back(idAfter(link.producer), idAfter(link.listener));
        } else if (producerHere && renumbered(link.producer)) {
            // The far end has another owner and is not replaced here, so its pointer can be kept;
            // the near end is kept as its new id.
            outgoing.emplace_back(idAfter(link.producer), link.listener);
        } else if (listenerHere && renumbered(link.listener)) {
            incoming.emplace_back(idAfter(link.listener), link.producer);
        }
    }

    // What the stores held before the swap is dropped without deletion. What they hold after the
    // loop is deleted, and only then, because the loop still reads the old exports.
    clearReplacedExports(group, false);
    for (const auto& [exported, entry] : moves) {
        // The inner parameter's owner lets go of the old export before its replacement is built on
        // the entry's source.
        if (Parameter* target = exported->getTarget())
            if (ParameterSource* owner = target->getOwner())
                owner->removeLink(target->getId(), exported);
        auto* renewed = new VirtualParameter(entry->owner, entry->id, entry->source, entry->name, entry->guiKind);
        // The old export still answers with its old id, which tells the group which one to
        // replace; the new id is carried by renewed.
        group.replaceExportedParameter(exported->getId(), renewed);
    }
    clearReplacedExports(group, true);

    if (!pool)
        return;
    // Links are made again in ascending order of the new id. The sort is stable, so links sharing
    // an id keep the order in which the pool listed them.
    auto byFirst = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(outgoing.begin(), outgoing.end(), byFirst);
    std::stable_sort(incoming.begin(), incoming.end(), byFirst);
    std::stable_sort(inner.begin(), inner.end(), byFirst);
    // The links the exports had, made again: the commit marks the patch once
    // itself.
    for (const auto& [id, other] : outgoing)
        if (Parameter* own = group.getParameter(id))
            pool->link(own, other, nullptr, true);
    for (const auto& [id, other] : incoming)
        if (Parameter* own = group.getParameter(id))
            pool->link(other, own, nullptr, true);
    // Both ends are looked up afresh, since either may now be a new object; a pair with an end
    // that is not found is skipped.
    for (const auto& [producer, listener] : inner) {
        Parameter* from = group.getParameter(producer);
        Parameter* to = group.getParameter(listener);
        if (from && to)
            pool->link(from, to, nullptr, true);
    }
}

} // namespace

int32_t ExportedParametersCommit::nextId(const std::vector<ExportEntry*>& entries)
{
    if (entries.empty())
        return 0;
    // Starting from 0 gives the floor for negative ids: ids 2 and 5 give 6, while a single id of
    // -3 gives 1.
    int32_t largest = 0;
    for (const ExportEntry* entry : entries)
        largest = std::max(largest, entry->id);
    return largest + 1;
}

std::string ExportedParametersCommit::exportName(const Parameter& parameter, bool sourceNames)
{
    ParameterSource* owner = parameter.getOwner();
    if (!owner)
        return parameter.getName();
    std::vector<Parameter*> all;
    owner->getParameters(all);
    // Parameters with negative ids are not counted, so a module with ids -1 and 0 has one numbered
    // parameter and lends its own name. An owner that is not a module falls through to the
    // parameter's name.
    const auto numbered = std::count_if(all.begin(), all.end(), [](const Parameter* p) { return p->getId() >= 0; });
    if (sourceNames || numbered == 1)
        if (Nodlet* module = owner->asNodlet())
            return module->getName();
    return parameter.getName();
}

std::vector<ExportEntry*> ExportedParametersCommit::currentEntries(NodletGroup& group)
{
    std::vector<Parameter*> parameters;
    group.getParameters(parameters);
    std::vector<ExportEntry*> entries;
    // Parameters that are not VirtualParameter are passed over. The entries are allocated here and
    // handed to the caller, and commit does not delete them.
    for (Parameter* p : parameters)
        if (auto* exported = dynamic_cast<VirtualParameter*>(p))
            entries.push_back(new ExportEntry{exported->getTarget(), &group, exported->getId(), exported->getName(),
                                              exported->getGUIKind()});
    return entries;
}

bool ExportedParametersCommit::commit(NodletGroup& group, const std::vector<ExportEntry*>& entries, int columns,
                                      bool refreshWindow, WindowHandle* parent)
{
    bool notify = false;
    bool removedOrRenumbered = false;
    bool added = false;

    std::vector<Parameter*> parameters;
    group.getParameters(parameters);
    std::vector<VirtualParameter*> exports;
    for (Parameter* p : parameters)
        if (auto* exported = dynamic_cast<VirtualParameter*>(p))
            exports.push_back(exported);

    if (Parameter* numColumns = group.getParameter(Nodlet::ParamNumColumns)) {
        int current = 0;
        numColumns->getValue(current);
        // A new column count forces a window refresh even when the caller asked for none. A group
        // without this parameter ignores columns.
        if (current != columns) {
            group.setParameterInt(numColumns, columns);
            refreshWindow = true;
            notify = true;
        }
    }

    auto entryFor = [&](const VirtualParameter& exported) -> const ExportEntry* {
        for (const ExportEntry* entry : entries)
            if (exportMatches(exported, *entry))
                return entry;
        return nullptr;
    };
    std::vector<VirtualParameter*> removals;
    for (VirtualParameter* exported : exports) {
        if (const ExportEntry* entry = entryFor(*exported)) {
            // The call stands on the left of || on purpose: with notify first, a true value would
            // skip it and the name and kind would not be taken over.
            notify = takeKindAndName(*exported, *entry) || notify;
        } else {
            removals.push_back(exported);
            notify = true;
            removedOrRenumbered = true;
        }
    }

    std::vector<const ExportEntry*> additions;
    std::vector<std::pair<VirtualParameter*, const ExportEntry*>> moves;
    for (const ExportEntry* entry : entries) {
        // The search runs over the exports collected at the start. Nothing has been removed or
        // replaced yet, so those pointers still hold.
        auto found = std::find_if(exports.begin(), exports.end(),
                                  [&](const VirtualParameter* v) { return exportMatches(*v, *entry); });
        if (found == exports.end()) {
            additions.push_back(entry);
            notify = true;
            continue;
        }
        VirtualParameter* exported = *found;
        // Two entries may match the same export. It is listed for renumbering once, since a second
        // swap would work on an export already replaced.
        const bool listed = std::any_of(moves.begin(), moves.end(), [&](const auto& m) { return m.first == exported; });
        if (exported->getId() != entry->id && !listed) {
            moves.emplace_back(exported, entry);
            notify = true;
        }
        notify = takeKindAndName(*exported, *entry) || notify;
    }

    // Removals go first so that the ids they give up are free for the moves and additions: with
    // export 0 taken out, export 1 can become 0.
    for (VirtualParameter* exported : removals)
        group.removeExportedParameter(exported->getId());

    bool wasOpen = false;
    if (!moves.empty()) {
        if (NodletGUI* window = group.getGUI()) {
            // Remembers that the window was open, because it is closed before the exports it may
            // show are replaced.
            wasOpen = window->isShown();
            group.closeGUI();
        }
        renumber(group, moves);
        removedOrRenumbered = true;
    }

    for (const ExportEntry* entry : additions) {
        auto* exported = new VirtualParameter(entry->owner, entry->id, entry->source, entry->name, entry->guiKind);
        if (ParameterPool* pool = ParameterPool::instance())
            pool->registerParameter(exported);
        group.addExportedParameter(exported);
        added = true;
    }

    if (!removedOrRenumbered)
        added = added || refreshWindow;
    if (added) {
        // After an addition the window is closed and comes back only if it was showing now or
        // before the renumbering; a closed window stays closed.
        NodletGUI* window = group.getGUI();
        const bool shown = window && window->isShown();
        group.closeGUI();
        if (shown || wasOpen)
            group.showGUI(parent);
    } else if (wasOpen) {
        group.showGUI(parent);
    }

    if (notify)
        if (NodletContext* context = group.getContext())
            context->pushEvent(InstanceEvent::Modified, nullptr);
    return notify;
}

} // namespace tarvik
