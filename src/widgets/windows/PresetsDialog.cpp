/*
 * Lets the user reorder a module's presets and flip their read-only marks, holding both as pending
 * state until OK. The index a preset had at the start ties the parts together: it is the row's
 * item data, the key in readOnlyByIndex and the second number in the drag text. A drag goes from
 * onListBeginDrag through the drop target to dropText, which gets the new order from PresetOrder
 * and rebuilds the rows. Names are read from the module by that index, so its presets must keep
 * their places while the dialog is open.
 */
#include "widgets/windows/PresetsDialog.h"

#include "model/module/Nodlet.h"
#include "widgets/windows/PresetOrder.h"

#include <wx/dnd.h>
#include <wx/intl.h>
#include <wx/listctrl.h>

namespace tarvik {

namespace {

// The list owns this target once SetDropTarget is called, and the list is destroyed with the
// dialog, so the plain pointer back to the dialog does not outlive it.
class PresetsDialogDropTarget : public wxTextDropTarget {
public:
    explicit PresetsDialogDropTarget(PresetsDialog* dialog) : dialog_(dialog) {}

    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override
    {
        int flags = 0;
        const long row = dialog_->list->HitTest(wxPoint(x, y), flags);
        // A drop that hits no row, such as one below the last, moves nothing but is still reported
        // as accepted.
        if (row < 0)
            return true;
        wxRect rect;
        dialog_->list->GetItemRect(row, rect);
        // For a row at y = 40 with height 20, a drop at 51 is in the lower half and one at 50 is
        // not.
        dialog_->dropText(row, y > rect.y + rect.height / 2, text.utf8_string());
        return true;
    }

private:
    PresetsDialog* dialog_;
};

} // namespace

PresetsDialog::PresetsDialog(wxWindow* parent, Nodlet* m)
    : PresetListDialog(parent, _("Presets").utf8_string(), m, kToggleId, _("Toggle Read-Only"))
{
    list->InsertColumn(1, _("Read Only"), wxLIST_FORMAT_LEFT, 120);
    list->SetDropTarget(new PresetsDialogDropTarget(this));
    const auto& presets = module->getPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        const long row = list->InsertItem(static_cast<long>(i), wxString::FromUTF8(presets[i]->getName()));
        const bool readOnly = presets[i]->isReadOnly();
        if (readOnly)
            list->SetItem(row, 1, "X");
        // Each index gets an entry, false ones included, so later lookups with operator[] find a
        // real flag and the map given to the module is complete.
        readOnlyByIndex[static_cast<uint32_t>(i)] = readOnly;
        list->SetItemData(row, static_cast<long>(i));
    }

    finishLayout();
    Bind(wxEVT_MENU, &PresetsDialog::onOk, this, wxID_OK);
    Bind(wxEVT_MENU, &PresetsDialog::onToggleReadOnly, this, kToggleId);
    Bind(wxEVT_LIST_BEGIN_DRAG, &PresetsDialog::onListBeginDrag, this, kListId);
}

std::vector<uint32_t> PresetsDialog::rowOrder() const
{
    std::vector<uint32_t> order;
    for (long row = 0; row < list->GetItemCount(); ++row)
        order.push_back(static_cast<uint32_t>(list->GetItemData(row)));
    return order;
}

void PresetsDialog::dropText(long row, bool lowerHalf, const std::string& text)
{
    if (row < 0 || row >= list->GetItemCount())
        return;
    long target = row;
    // The last row needs no step past it: once the moved preset is taken out, inserting at the
    // last index already appends.
    if (lowerHalf && row + 1 < list->GetItemCount())
        target = row + 1;
    std::vector<uint32_t> rows = rowOrder();
    PresetOrder::drop(rows, target, text, module->getPresets().size());
    // Clearing the list also loses the marks and tags, so both are set again below. The marks come
    // from readOnlyByIndex, not the module, which keeps toggles that are still pending.
    list->DeleteAllItems();
    const auto& presets = module->getPresets();
    for (size_t r = 0; r < rows.size(); ++r) {
        const uint32_t index = rows[r];
        const long at = list->InsertItem(static_cast<long>(r), wxString::FromUTF8(presets[index]->getName()));
        if (readOnlyByIndex[index])
            list->SetItem(at, 1, "X");
        list->SetItemData(at, static_cast<long>(index));
    }
}

void PresetsDialog::onOk(wxCommandEvent&)
{
    // With no presets there is nothing to hand over, but the dialog still closes with OK.
    if (list->GetItemCount() > 0)
        module->reorderPresets(rowOrder(), readOnlyByIndex);
    EndModal(wxID_OK);
}

void PresetsDialog::onToggleReadOnly(wxCommandEvent&)
{
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const auto index = static_cast<uint32_t>(list->GetItemData(row));
        bool& flag = readOnlyByIndex[index];
        // The mark is written from the old flag, before the flip: a set flag clears the "X", a
        // clear one writes it.
        list->SetItem(row, 1, flag ? "" : "X");
        flag = !flag;
    }
}

void PresetsDialog::onListBeginDrag(wxListEvent&)
{
    std::vector<std::pair<long, uint32_t>> selected;
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.emplace_back(row, static_cast<uint32_t>(list->GetItemData(row)));
    for (const auto& entry : selected)
        list->SetItemState(entry.first, 0, wxLIST_STATE_SELECTED);
    if (selected.empty())
        return;
    // DoDragDrop returns only when the drag is over, so the data object can live on the stack, and
    // a drop on this list has been handled by then.
    wxTextDataObject data(wxString::FromUTF8(PresetOrder::dragText(selected)));
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_AllowMove);
}

} // namespace tarvik
