/*
 * Shows a remap table as one choice per row, followed by check boxes for the extra switches. The
 * selection index of a choice is the stored parameter value itself, so user edits, outside changes
 * and the reset all work on plain row numbers. onChoice and onCheckBox write one parameter and
 * commit it, parametersChanged carries values back into the controls, and resetAll rewrites the
 * rows that do not map onto themselves. Main rows live in choices_ and switches in extraBoxes_,
 * while their control ids run on in one sequence.
 */
#include "widgets/midifilters/MIDIRemapperGUI.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/CachedChoice.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/midifilters/MIDITableEdits.h"
#include "widgets/midifilters/MIDITablePanels.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include <string>

namespace tarvik {

namespace midi_remapper_gui {

// A missing parameter reads as 0, because value is set before the check.
int rowValue(const Parameter* p)
{
    int value = 0;
    if (p)
        p->getValue(value);
    return value;
}

std::string listKey(const Parameter* p)
{
    std::string key;
    if (p)
        p->getProperty("cachedChoiceName", key);
    return key;
}

} // namespace midi_remapper_gui

MIDIRemapperGUI::MIDIRemapperGUI(Nodlet& module, wxWindow* parent, GUIContainer* window, int items, int extras)
    : ContainedPanel(parent), module_(module), items_(items), extras_(extras)
{
    using namespace midi_remapper_gui;
    SetName("panel");
    SetWindowStyleFlag(wxTAB_TRAVERSAL | wxBORDER_NONE);
    applySkinBackground(this);
    // The first id belongs to the reset button. With 128 items and 1 extra the block has 130 ids:
    // row 0 gets firstId_ + 1 and the extra switch firstId_ + 129.
    firstId_ = takeControlIds(window, 1 + items_ + extras_);

    if (PToolBar* bar = midi_table_panels::toolBarOf(window)) {
        reset_ = new PButton(bar, resetId(), _("Reset all"));
        reset_->Bind(wxEVT_MENU, [this](wxCommandEvent&) { resetAll(); });
        bar->addControl(reset_);
    }

    scroll_ = new ScrollArea(this, wxVSCROLL);
    applySkinBackground(scroll_);
    // One list for every row, converted once.
    wxArrayString list;
    // The entries come from parameter 0 alone, so the other rows must offer the same choices in
    // the same order. Without that parameter the list is empty and no row gets a selection.
    if (const Parameter* first = module_.getParameter(0))
        for (const std::string& entry : first->getChoices())
            list.Add(wxString::FromUTF8(entry));

    auto* rows = new wxFlexGridSizer(2, 0, 0);
    rows->AddGrowableCol(1);
    const auto label = [&](const Parameter* p) {
        return new StaticText(scroll_, wxID_ANY, wxString::FromUTF8(p ? p->getName() : std::string()));
    };
    choices_.reserve(size_t(items_));
    for (int p = 0; p < items_; ++p) {
        const Parameter* parameter = module_.getParameter(p);
        rows->Add(label(parameter), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        auto* row = new CachedChoice(scroll_, firstItemId() + p, listKey(parameter));
        row->Append(list);
        const int value = rowValue(parameter);
        // A value outside the list is not selected, since SetSelection needs a valid index.
        if (value >= 0 && value < int(list.size()))
            row->SetSelection(value);
        row->listener = this;
        row->Bind(wxEVT_CHOICE, &MIDIRemapperGUI::onChoice, this);
        rows->Add(row, 0, wxEXPAND | wxALL, 5);
        choices_.push_back(row);
    }
    // Here p carries on from the main rows to keep the ids in sequence, but extraBoxes_ starts at
    // 0, which is why checkBox() subtracts items_.
    for (int p = items_; p < items_ + extras_; ++p) {
        const Parameter* parameter = module_.getParameter(p);
        rows->Add(label(parameter), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        CheckBox* box = midi_table_panels::switchBox(scroll_, firstItemId() + p, parameter, this);
        box->Bind(wxEVT_CHECKBOX, &MIDIRemapperGUI::onCheckBox, this);
        rows->Add(box, 0, wxALIGN_CENTER | wxALL, 5);
        extraBoxes_.push_back(box);
    }
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->AddGrowableCol(0);
    outer->Add(rows, 1, wxEXPAND);
    const wxSize shown = scroll_->holdContent(outer, 0, 10);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scroll_, 1, wxEXPAND | wxTOP, 5);
    // The vertical scroll bar takes its width out of the content area, so that width is added to
    // keep the rows from being cut off.
    sizer->SetMinSize(shown.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), shown.y + 5);
    SetSizer(sizer);
    sizer->Fit(this);
}

CachedChoice* MIDIRemapperGUI::choice(int p) const
{
    return p >= 0 && p < int(choices_.size()) ? choices_[size_t(p)] : nullptr;
}

CheckBox* MIDIRemapperGUI::checkBox(int p) const
{
    // With 128 items, parameter 128 gives k = 0; a main row gives a negative k and so null.
    const int k = p - items_;
    return k >= 0 && k < int(extraBoxes_.size()) ? extraBoxes_[size_t(k)] : nullptr;
}

Parameter* MIDIRemapperGUI::getControlParameter(int controlId)
{
    const int p = controlId - firstItemId();
    return p >= 0 && p < items_ + extras_ ? module_.getParameter(p) : nullptr;
}

void MIDIRemapperGUI::parametersChanged(const std::set<int>& ids)
{
    for (int id : ids) {
        // The ranges of choice() and checkBox() do not overlap, so an id reaches at most one
        // control, and an id beyond both is ignored.
        if (CachedChoice* row = choice(id)) {
            const int value = midi_remapper_gui::rowValue(module_.getParameter(id));
            if (value >= 0 && value < int(row->GetCount()))
                row->SetSelection(value);
        } else if (CheckBox* box = checkBox(id)) {
            box->SetValue(midi_table_panels::switchOf(module_.getParameter(id)));
        }
    }
}

void MIDIRemapperGUI::onChoice(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    auto* row = dynamic_cast<wxChoice*>(event.GetEventObject());
    // Without a selection the index is wxNOT_FOUND (-1), which must not be stored as a mapping.
    if (!p || !row || row->GetSelection() == wxNOT_FOUND)
        return;
    module_.setParameterInt(p, row->GetSelection());
    commitParameter(&module_, p);
}

void MIDIRemapperGUI::onCheckBox(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    auto* box = dynamic_cast<CheckBox*>(event.GetEventObject());
    if (!p || !box)
        return;
    module_.setParameterBool(p, box->GetValue());
    commitParameter(&module_, p);
}

void MIDIRemapperGUI::resetAll()
{
    // The targets are copied before the first write. Both loops derive their rows from this copy,
    // so the second one visits the same rows although the parameters have changed by then. For
    // targets 0, 5, 2, 1 these are rows 1 and 3.
    std::vector<int> targets;
    targets.reserve(size_t(items_));
    for (int p = 0; p < items_; ++p)
        targets.push_back(midi_remapper_gui::rowValue(module_.getParameter(p)));
    for (int row : MIDITableEdits::unmappedRows(targets)) {
        Parameter* p = module_.getParameter(row);
        // A linked row may have followed an earlier one already.
        if (!p || midi_remapper_gui::rowValue(p) == row)
            continue;
        module_.setParameterInt(p, row);
        module_.fireParameterUpdate(p, true);
    }
    // Every row that moved shows it now, linked ones included.
    for (int row : MIDITableEdits::unmappedRows(targets))
        if (CachedChoice* shown = choice(row))
            shown->SetSelection(midi_remapper_gui::rowValue(module_.getParameter(row)));
}

} // namespace tarvik
