/*
 * Lets the user edit the two range bounds of one parameter. Index 0 stands for the minimum and 1
 * for the maximum throughout: in the box and shown-value arrays, in boundOf and in the control
 * ids. An entry passes from onRangeText to applyBound, and bounds changed elsewhere come in
 * through parametersChanged and showBound.
 */
#include "widgets/param/ParameterModulatorGUI.h"

#include "model/module/PatchModified.h"
#include "model/parameters/Parameter.h"
#include "modules/param/ParameterModulator.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <string>

namespace tarvik {

namespace {

wxString boundText(double v)
{
    std::string text;
    PDoubleToString(text, v, false);
    return wxString::FromUTF8(text);
}

double boundOf(const Parameter& p, int which)
{
    return which == 0 ? p.getUserMin() : p.getUserMax();
}

} // namespace

ParameterModulatorGUI::ParameterModulatorGUI(ParameterModulator& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), firstId_(takeControlIds(window, 2))
{
    dressAsPanel();
    const Parameter* p = module_.getParameter(ParameterModulator::Modulation);
    auto* grid = new wxFlexGridSizer(0, 2, 5, 5);
    const wxString labels[2] = {_("Min"), _("Max")};
    for (int which = 0; which < 2; ++which) {
        // Just the second row gets a border below it; the first is spaced by the top border of the
        // next.
        const int last = which == 1 ? wxBOTTOM : 0;
        shown_[which] = p ? boundOf(*p, which) : 0.0;
        grid->Add(new StaticText(this, wxID_ANY, labels[which]), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | last, 5);
        boxes_[which] = new TextBox(this, firstId_ + which, boundText(shown_[which]), wxDefaultSize,
                                    wxTE_PROCESS_ENTER);
        grid->Add(boxes_[which], 1, wxEXPAND | wxTOP | wxRIGHT | last, 5);
    }
    grid->AddGrowableCol(1);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(grid, 1, wxEXPAND | wxLEFT, 5);
    takeSizer(row);
    // Bound on the panel for the id range of both boxes, so one handler serves them and works out
    // the box from the id.
    Bind(wxEVT_TEXT_ENTER, &ParameterModulatorGUI::onRangeText, this, firstId_, firstId_ + 1);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &ParameterModulatorGUI::onRangeText, this, firstId_, firstId_ + 1);
    focusWindow = boxes_[0];
}

bool ParameterModulatorGUI::applyBound(Parameter& p, bool minimum, const std::string& text)
{
    double v = 0.0;
    if (!PStringToDouble(text, v))
        return false;
    // The comparison is strict and comes before the setter: with a range of 0 to 1, a Min of 1 is
    // refused because it is not below 1, while 0.25 goes on to setUserMin, which may still refuse
    // it.
    if (minimum)
        return v < p.getUserMax() && p.setUserMin(v);
    return v > p.getUserMin() && p.setUserMax(v);
}

void ParameterModulatorGUI::onRangeText(wxCommandEvent& event)
{
    const int which = event.GetId() - firstId_;
    Parameter* p = module_.getParameter(ParameterModulator::Modulation);
    if ((which != 0 && which != 1) || !p)
        return;
    if (applyBound(*p, which == 0, boxes_[which]->GetValue().utf8_string())) {
        // Read back from the parameter, so the next parametersChanged sees no difference and
        // leaves the typed text alone.
        shown_[which] = boundOf(*p, which);
        markPatchModified(&module_);
    } else
        boxes_[which]->ChangeValue(boundText(boundOf(*p, which)));
}

void ParameterModulatorGUI::showBound(int which)
{
    const Parameter* p = module_.getParameter(ParameterModulator::Modulation);
    // An unchanged bound is skipped, which spares text being typed when only the value has moved.
    if (!p || boundOf(*p, which) == shown_[which])
        return;
    shown_[which] = boundOf(*p, which);
    boxes_[which]->ChangeValue(boundText(shown_[which]));
}

void ParameterModulatorGUI::parametersChanged(const std::set<int>& ids)
{
    if (!ids.count(ParameterModulator::Modulation))
        return;
    showBound(0);
    showBound(1);
}

} // namespace tarvik
