/*
 * Keeps a choice control in step with the sync sources a module can follow. Entry 0 is "None" with
 * null client data; the others carry their SyncSource pointer and are found again by UID. fill
 * builds the entries through added, later changes arrive through added, removed and renamed, and
 * followChosen and selectCurrent carry the selection to and from the module.
 */
#include "widgets/plugins/common/SyncSourceList.h"

#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "widgets/controls/Choice.h"

#include <wx/intl.h>

#include <vector>

namespace tarvik {

int SyncSourceList::find(const std::string& uid) const
{
    // Starts at 1 to pass over "None".
    for (unsigned i = 1; i < choice_->GetCount(); ++i)
        if (auto* source = static_cast<SyncSource*>(choice_->GetClientData(i)); source && source->getSourceUID() == uid)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

int SyncSourceList::fill()
{
    // Appended even without a manager, so index 0 is valid for the caller to select. Nothing is
    // cleared first, so fill expects an empty choice.
    choice_->Append(_("None"), static_cast<void*>(nullptr));
    SyncSource* currentSource = module_->getSyncSource();
    const std::string current = currentSource ? currentSource->getSourceUID() : std::string();
    NodletContext* context = module_->getContext();
    SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr;
    if (!manager)
        return 0;
    std::vector<SyncSource*> sources;
    manager->getSources(sources);
    int selected = 0;
    for (SyncSource* source : sources) {
        const int before = static_cast<int>(choice_->GetCount());
        added(source);
        // added may leave a source out, so the count tells whether it got an entry. If the count
        // goes from 3 to 4, the new entry is index 3, the value of before.
        if (static_cast<int>(choice_->GetCount()) > before && !current.empty() && source->getSourceUID() == current)
            selected = before;
    }
    return selected;
}

void SyncSourceList::added(SyncSource* source)
{
    if (!source)
        return;
    const std::string uid = source->getSourceUID();
    if (dynamic_cast<NodletGroup*>(source)) {
        // Of the groups, only the module's own parent is offered, under a fixed label.
        NodletGroup* group = module_->getParentGroup();
        if (group && group->getUID() == uid)
            choice_->Append(_("Same as group"), source);
        return;
    }
    // The module itself may be among the sources and is not offered to itself.
    if (uid != module_->getUID())
        choice_->Append(wxString::FromUTF8(source->getName()), source);
}

void SyncSourceList::removed(SyncSource* source)
{
    if (!source || dynamic_cast<NodletGroup*>(source))
        return;
    const int item = find(source->getSourceUID());
    if (item == wxNOT_FOUND)
        return;
    choice_->Delete(static_cast<unsigned>(item));
    choice_->SetSelection(0);
}

void SyncSourceList::renamed(SyncSource* source, const std::string& name)
{
    // A group's entry shows the fixed label, so its new name does not matter here.
    if (!source || dynamic_cast<NodletGroup*>(source))
        return;
    const int item = find(source->getSourceUID());
    if (item == wxNOT_FOUND)
        return;
    choice_->SetString(static_cast<unsigned>(item), wxString::FromUTF8(name));
    choice_->SetClientData(static_cast<unsigned>(item), source);
}

void SyncSourceList::selectCurrent()
{
    SyncSource* current = module_->getSyncSource();
    if (!current || current->getSourceUID().empty()) {
        choice_->SetSelection(0);
        return;
    }
    const int item = find(current->getSourceUID());
    // A source without an entry leaves the selection as it was.
    if (item != wxNOT_FOUND && choice_->GetSelection() != item)
        choice_->SetSelection(item);
}

void SyncSourceList::followChosen()
{
    const int selected = choice_->GetSelection();
    // "None" and no selection both give null, which is passed on as no source.
    auto* source = selected == wxNOT_FOUND ? nullptr : static_cast<SyncSource*>(choice_->GetClientData(selected));
    module_->setSyncSource(source);
    if (source)
        source->addListener(module_);
    if (NodletContext* context = module_->getContext())
        context->pushEvent(InstanceEvent::Redraw, nullptr);
}

} // namespace tarvik
