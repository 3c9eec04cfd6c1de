/*
 * Builds two labelled text fields over parameters 0 and 1 and routes both Return and loss of focus
 * into onCommit. There the subclass's accept() either stores the entry, which is then announced
 * through commitParameter, or refuses it and the field goes back to revertText(). Changes from
 * outside arrive in parametersChanged and overwrite the field text. The field index, the parameter
 * id and the offset from firstId_ are the same number throughout, so they have to stay in step.
 */
#include "widgets/math/BoundsPanel.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

namespace {

// A null parameter yields empty text, so the panel can still be built without it.
wxString boundValueText(const Parameter* p)
{
    std::string text;
    if (p)
        p->getValueText(text);
    return wxString::FromUTF8(text);
}

} // namespace

BoundsPanel::BoundsPanel(Nodlet& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), firstId_(takeControlIds(window, 2))
{
    SetName("panel");
    SetWindowStyle(wxTAB_TRAVERSAL | wxBORDER_NONE);
    applySkinBackground(this);
    auto* grid = new wxFlexGridSizer(0, 2, 5, 5);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    for (int which = 0; which < 2; ++which) {
        const Parameter* p = module_.getParameter(which);
        const int last = which == 1 ? wxBOTTOM : 0;
        auto* label = new StaticText(this, wxID_ANY, wxString::FromUTF8(p ? p->getName() : std::string()));
        grid->Add(label, 1, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT | last, 5);
        boxes_[which] = new TextBox(this, firstId_ + which, boundValueText(p), wxDefaultSize, wxTE_PROCESS_ENTER);
        grid->Add(boxes_[which], 1, wxEXPAND | wxTOP | wxRIGHT | last, 5);
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(grid, 1, wxEXPAND | wxLEFT, 5);
    SetSizerAndFit(row);
    Bind(wxEVT_TEXT_ENTER, &BoundsPanel::onCommit, this, firstId_, firstId_ + 1);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &BoundsPanel::onCommit, this, firstId_, firstId_ + 1);
    focusWindow = boxes_[0];
}

void BoundsPanel::onCommit(wxCommandEvent& event)
{
    const int which = event.GetId() - firstId_;
    if (which != 0 && which != 1)
        return;
    Parameter* edited = module_.getParameter(which);
    // 1 - which picks the opposite bound: 0 gives 1 and 1 gives 0.
    const Parameter* other = module_.getParameter(1 - which);
    if (!edited || !other)
        return;
    TextBox* box = boxes_[which];
    if (accept(*edited, which, box->GetValue().utf8_string(), *other)) {
        commitParameter(&module_, edited);
        return;
    }
    // ChangeValue, unlike SetValue, sends no text event, so putting the text back is not taken for
    // typing.
    box->ChangeValue(wxString::FromUTF8(revertText(*edited)));
}

void BoundsPanel::parametersChanged(const std::set<int>& ids)
{
    for (int id : ids)
        if (id == 0 || id == 1)
            boxes_[id]->ChangeValue(boundValueText(module_.getParameter(id)));
}

} // namespace tarvik
