/*
 * Lays out one name and one check box per parameter in a scrolled grid and keeps boxes and
 * parameters in step. A click on a box changes a single parameter through onCheckBox. The tool bar
 * buttons instead take a snapshot of the main switches, let MIDITableEdits work out which rows
 * differ from the wanted state, and pass those rows to flipAll. The parameter number is also the
 * index into boxes_ and labels_ and the offset from firstItemId(), so rows must be built in
 * parameter order.
 */
#include "widgets/midifilters/MIDIFilterGUI.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/midifilters/MIDITablePanels.h"
#include "widgets/midifilters/SelectRangeDialog.h"
#include "widgets/windows/ModuleWindow.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tarvik {

MIDIFilterGUI::MIDIFilterGUI(Nodlet& module, wxWindow* parent, GUIContainer* window, int items, int extras)
    : ContainedPanel(parent), module_(module), window_(window), items_(items), extras_(extras)
{
    SetName("panel");
    SetWindowStyleFlag(wxTAB_TRAVERSAL | wxBORDER_NONE);
    applySkinBackground(this);
    const int entries = items_ + extras_;
    // One contiguous block serves buttons and boxes: 128 items and 1 extra take 4 + 129 = 133 ids,
    // and the box of parameter 5 gets firstId_ + 9.
    firstId_ = takeControlIds(window_, ButtonCount + entries);

    // Without a tool bar the entries of buttons_ stay null, and button() returns null.
    if (PToolBar* bar = midi_table_panels::toolBarOf(window_)) {
        // The names must follow the order of the Button enum, because the loop index picks the
        // name and also forms the id that onButton decodes.
        const wxString names[ButtonCount] = {_("Select all"), _("Unselect all"), _("Inverse selection"),
                                             _("Set Range")};
        for (int b = 0; b < ButtonCount; ++b) {
            buttons_[b] = new PButton(bar, firstId_ + b, names[b]);
            buttons_[b]->Bind(wxEVT_MENU, &MIDIFilterGUI::onButton, this);
            bar->addControl(buttons_[b]);
        }
    }

    scroll_ = new ScrollArea(this, wxHSCROLL | wxVSCROLL);
    applySkinBackground(scroll_);
    auto* rows = new wxFlexGridSizer(2, 5, 5);
    boxes_.reserve(size_t(entries));
    for (int p = 0; p < entries; ++p) {
        // A missing parameter still gets a row, with an empty name and an unticked box; skipping
        // it would shift the index of each later row.
        Parameter* parameter = module_.getParameter(p);
        const std::string name = parameter ? parameter->getName() : std::string();
        labels_.push_back(name);
        rows->Add(new StaticText(scroll_, wxID_ANY, wxString::FromUTF8(name)), 0, wxALIGN_CENTER_VERTICAL);
        CheckBox* box = midi_table_panels::switchBox(scroll_, firstItemId() + p, parameter, this);
        box->Bind(wxEVT_CHECKBOX, &MIDIFilterGUI::onCheckBox, this);
        rows->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        boxes_.push_back(box);
    }
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->Add(rows, 1, wxEXPAND | wxALL, 5);
    const wxSize shown = scroll_->holdContent(outer, 10, 10);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scroll_, 1, wxEXPAND);
    sizer->SetMinSize(shown.x, shown.y + 25);
    SetSizer(sizer);
    sizer->Fit(this);
}

CheckBox* MIDIFilterGUI::checkBox(int p) const
{
    return p >= 0 && p < int(boxes_.size()) ? boxes_[size_t(p)] : nullptr;
}

Parameter* MIDIFilterGUI::getControlParameter(int controlId)
{
    const int p = controlId - firstItemId();
    return p >= 0 && p < items_ + extras_ ? module_.getParameter(p) : nullptr;
}

void MIDIFilterGUI::parametersChanged(const std::set<int>& ids)
{
    // The set may hold ids that have no row here; checkBox() returns null for them and they are
    // passed over.
    for (int id : ids)
        if (CheckBox* box = checkBox(id))
            box->SetValue(midi_table_panels::switchOf(module_.getParameter(id)));
}

void MIDIFilterGUI::onCheckBox(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    auto* box = dynamic_cast<CheckBox*>(event.GetEventObject());
    if (!p || !box)
        return;
    module_.setParameterBool(p, box->GetValue());
    commitParameter(&module_, p);
}

void MIDIFilterGUI::onButton(wxCommandEvent& event)
{
    switch (event.GetId() - firstId_) {
    case SelectAll:
        flipAll(MIDITableEdits::flips(MIDITableEdits::Selection::SelectAll, mainSwitches()));
        break;
    case UnselectAll:
        flipAll(MIDITableEdits::flips(MIDITableEdits::Selection::UnselectAll, mainSwitches()));
        break;
    case InverseSelection:
        flipAll(MIDITableEdits::flips(MIDITableEdits::Selection::Inverse, mainSwitches()));
        break;
    case SetRange:
        runRangeDialog();
        break;
    default:
        break;
    }
}

void MIDIFilterGUI::runRangeDialog()
{
    // A GUIContainer need not be a toolkit window, hence the cast; a null window_ also gives null,
    // and the panel itself then becomes the parent.
    wxWindow* owner = dynamic_cast<wxWindow*>(window_);
    SelectRangeDialog dialog(owner ? owner : this, labels_);
    if (dialog.ShowModal() == wxID_OK)
        applyRange(dialog.from, dialog.to);
}

bool MIDIFilterGUI::applyRange(int from, int to)
{
    // The picks are label indexes, with the extras after the main items. For 128 items and 1
    // extra, picks 120 and 128 give the range 120 to 127, while 128 and 128 are refused.
    const auto range = MIDITableEdits::range(from, to, items_, items_ + extras_);
    if (!range)
        return false;
    flipAll(MIDITableEdits::flips(*range, mainSwitches()));
    return true;
}

std::vector<bool> MIDIFilterGUI::mainSwitches() const
{
    std::vector<bool> switches;
    switches.reserve(size_t(items_));
    for (int p = 0; p < items_; ++p)
        switches.push_back(midi_table_panels::switchOf(module_.getParameter(p)));
    return switches;
}

// Each new state is the opposite of the value read at that moment, so a row may appear only once
// in the list; a duplicate would be flipped back.
void MIDIFilterGUI::flipAll(const std::vector<int>& rows)
{
    for (int row : rows) {
        Parameter* p = module_.getParameter(row);
        if (!p)
            continue;
        const bool on = !midi_table_panels::switchOf(p);
        module_.setParameterBool(p, on);
        if (CheckBox* box = checkBox(row))
            box->SetValue(on);
        module_.fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
