/*
 * Builds a grid of parameter rows and keeps each row, its parameter and the status line in step.
 * buildRows fills two maps, slider id to parameter id and back, and a row's other controls are
 * found by adding 1 or 2 to the slider id. User events reach onSlider and onText, which pass on to
 * sliderMoved and textEntered; these set the parameter, commit it and redraw the row through
 * showRow. Changes from elsewhere arrive as a set of ids in refreshModuleParameters and end in the
 * same showRow, but without a commit.
 */
#include "widgets/plugins/vst2/VSTGUIGeneric.h"

#include "hosts/vst2/NodletVST.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/plugins/vst2/GenericRowRules.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <vector>

namespace tarvik {

VSTGUIGeneric::VSTGUIGeneric(NodletVST* module, const NodletRect& saved, wxWindow* parent)
    : VSTWindowFrame(module, parent, wxDefaultPosition, wxDefaultSize, frameStyle(parent), wxID_ANY, wxID_ANY)
{
    applySkinBackground(this);
    // Rows count from 0, so 2 is the parameter panel under the two button rows; it takes the extra
    // height when the window grows.
    mainSizer_->AddGrowableRow(2);
    paramPanel_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                       "panel");
    applySkinBackground(paramPanel_);
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
    paramPanel_->EnableScrolling(false, true);
    buildRows();
    mainSizer_->Add(paramPanel_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);

    // buildRows has just fitted the panel to its grid, so this is the size of the rows; it becomes
    // the panel's minimum in the sizer.
    const wxSize fitted = paramPanel_->GetSize();
    mainSizer_->SetItemMinSize(paramPanel_, fitted);
    paramPanel_->SetScrollRate(0, 10);
    paramPanel_->SetVirtualSize(fitted);
    const wxSize minimum = mainSizer_->GetMinSize();
    mainSizer_->SetMinSize(minimum.x, minimum.y + 20);
    SetSizer(mainSizer_);
    mainSizer_->SetSizeHints(this);
    Fit();
    placeFrame(saved);
}

VSTGUIGeneric::~VSTGUIGeneric()
{
    closing_ = true;
    // A frame without width or height is not saved, so the geometry the module already holds
    // stays.
    if (GetSize().x != 0 && GetSize().y != 0)
        module_->setGUIGeometry(getGeometry());
    Unbind(wxEVT_SLIDER, &VSTGUIGeneric::onSlider, this);
    Unbind(wxEVT_TEXT_ENTER, &VSTGUIGeneric::onText, this);
    Unbind(EVT_TEXTBOX_FOCUS_LOST, &VSTGUIGeneric::onText, this);
}

void VSTGUIGeneric::show(bool visible)
{
    VSTWindowFrame::show(visible);
    if (visible && !fittedOnScreen_) {
        // Set before the call is queued, so a second show does not queue another fit. CallAfter
        // runs the fit from the event loop, once this show has returned.
        fittedOnScreen_ = true;
        CallAfter(&VSTGUIGeneric::fitToShownContent);
    }
}

void VSTGUIGeneric::fitToShownContent()
{
    wxSizer* rows = paramPanel_->GetSizer();
    if (!rows)
        return;
    forgetBestSizes(paramPanel_);
    const wxSize best = rows->GetMinSize();
    const wxSize before = mainSizer_->GetItem(paramPanel_)->GetMinSize();
    // Each side can only grow: 400 by 300 before and a best size of 420 by 280 give 420 by 300.
    const wxSize wanted(std::max(before.x, best.x), std::max(before.y, best.y));
    paramPanel_->SetVirtualSize(best);
    if (wanted == before)
        return;
    mainSizer_->SetItemMinSize(paramPanel_, wanted);
    mainSizer_->SetSizeHints(this);
    const wxSize needed = mainSizer_->GetMinSize();
    const wxSize client = GetClientSize();
    // A window already larger than needed keeps its client size.
    SetClientSize(std::max(client.x, needed.x), std::max(client.y, needed.y));
    Layout();
}

void VSTGUIGeneric::buildRows()
{
    auto* panelSizer = new wxFlexGridSizer(1, 0, 0);
    auto* grid = new wxFlexGridSizer(4, 5, 5);
    std::vector<Parameter*> parameters;
    module_->getParameters(parameters);
    int row = 0;
    // A plug-in parameter hidden from the module's lists (one the plug-in
    // will not automate, or named "reserved") still gets its row: this
    // window is the only place where it can be set.
    for (Parameter* p : parameters) {
        // Negative ids are the module's built-in parameters, which get no row here.
        if (p->getId() < 0 || p->getGUIKind() == static_cast<int>(Control::None))
            continue;
        // The counter moves only for parameters that get a row, so the ids have no gaps: the third
        // row has slider 11006, text box 11007 and label 11008.
        const int s = kFirstRowId + 3 * row++;
        sliderToParam_[s] = p->getId();
        paramToSlider_[p->getId()] = s;
        grid->Add(new StaticText(paramPanel_, wxID_ANY, wxString::FromUTF8(p->getName())), 1,
                  wxEXPAND | wxALIGN_RIGHT, 5);
        auto* slider = new Slider(paramPanel_, s, GenericRowRules::sliderPosition(p->getNormalizedValue()));
        slider->listener = this;
        grid->Add(slider, 1, wxEXPAND, 5);
        std::string text;
        p->getValueText(text);
        grid->Add(new TextBox(paramPanel_, s + 1, wxString::FromUTF8(text), wxDefaultSize, wxTE_PROCESS_ENTER), 1,
                  wxEXPAND, 5);
        std::string display;
        module_->formatValue(p, display);
        grid->Add(new StaticText(paramPanel_, s + 2, wxString::FromUTF8(display)), 1, wxEXPAND, 5);
    }
    panelSizer->Add(grid, 1, wxALL | wxEXPAND, 5);
    paramPanel_->SetSizer(panelSizer);
    paramPanel_->EnableScrolling(false, true);
    panelSizer->Fit(paramPanel_);
    // Command events of the panel's children travel up to the frame, so one binding here serves
    // all rows.
    Bind(wxEVT_SLIDER, &VSTGUIGeneric::onSlider, this);
    Bind(wxEVT_TEXT_ENTER, &VSTGUIGeneric::onText, this);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &VSTGUIGeneric::onText, this);
}

wxWindow* VSTGUIGeneric::control(int id) const
{
    return paramPanel_->FindWindow(id);
}

int VSTGUIGeneric::parameterOfSlider(int sliderId) const
{
    auto it = sliderToParam_.find(sliderId);
    return it == sliderToParam_.end() ? -1 : it->second;
}

int VSTGUIGeneric::sliderOfParameter(int parameterId) const
{
    auto it = paramToSlider_.find(parameterId);
    return it == paramToSlider_.end() ? -1 : it->second;
}

Parameter* VSTGUIGeneric::getControlParameter(int controlId)
{
    const int id = parameterOfSlider(controlId);
    // The map holds slider ids only; the id of a text box or label goes on to the base class.
    if (id >= 0)
        return module_->getParameter(id);
    return VSTWindowFrame::getControlParameter(controlId);
}

void VSTGUIGeneric::setStatusText(const std::string& text)
{
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(wxString::FromUTF8(text), 0);
}

std::string VSTGUIGeneric::getStatusText() const
{
    wxStatusBar* bar = GetStatusBar();
    return bar ? bar->GetStatusText(0).utf8_string() : std::string();
}

void VSTGUIGeneric::onSlider(wxCommandEvent& event)
{
    if (parameterOfSlider(event.GetId()) < 0) {
        event.Skip();
        return;
    }
    sliderMoved(event.GetId(), event.GetInt());
}

void VSTGUIGeneric::onText(wxCommandEvent& event)
{
    const int slider = event.GetId() - 1;
    // For id 11007 the slider is 11006 and 7 leaves a remainder of 1 by 3, which marks a text box.
    if (parameterOfSlider(slider) < 0 || (event.GetId() - kFirstRowId) % 3 != 1) {
        event.Skip();
        return;
    }
    auto* box = dynamic_cast<wxTextCtrl*>(control(event.GetId()));
    textEntered(event.GetId(), box ? box->GetValue().utf8_string() : event.GetString().utf8_string());
}

void VSTGUIGeneric::sliderMoved(int sliderId, int position)
{
    const int id = parameterOfSlider(sliderId);
    Parameter* p = id >= 0 ? module_->getParameter(id) : nullptr;
    if (!p)
        return;
    double value = 0.0;
    if (p->denormalize(value, GenericRowRules::sliderValue(position)))
        p->setValue(value);
    commit(p);
    std::string status;
    // The slider is not set again: it stands where the user put it, and a position worked out from
    // the parameter could differ by rounding and pull it back during a drag.
    showRow(sliderId, p, status, false);
    setStatusText(status);
}

void VSTGUIGeneric::textEntered(int textId, const std::string& text)
{
    const int sliderId = textId - 1;
    const int id = parameterOfSlider(sliderId);
    Parameter* p = id >= 0 ? module_->getParameter(id) : nullptr;
    if (!p)
        return;
    double value = 0.0;
    const bool accepted = GenericRowRules::acceptText(text, p->getMin(), p->getMax(), value);
    if (accepted)
        p->setValue(static_cast<float>(value));
    std::string status;
    // Runs for a refused text too, which puts the parameter's present value back into the box.
    showRow(sliderId, p, status, true);
    if (accepted)
        commit(p);
    setStatusText(status);
}

void VSTGUIGeneric::showRow(int sliderId, Parameter* p, std::string& status, bool moveSlider)
{
    if (auto* slider = dynamic_cast<wxSlider*>(control(sliderId)); slider && moveSlider)
        slider->SetValue(GenericRowRules::sliderPosition(p->getNormalizedValue()));
    std::string text;
    p->getValueText(text);
    // ChangeValue sends no text event, and an equal text is left alone so that the cursor in the
    // box does not move.
    if (auto* box = dynamic_cast<wxTextCtrl*>(control(sliderId + 1)); box && box->GetValue().utf8_string() != text)
        box->ChangeValue(wxString::FromUTF8(text));
    std::string display;
    module_->formatValue(p, display);
    status = p->getName() + ": " + display;
    if (auto* label = dynamic_cast<wxStaticText*>(control(sliderId + 2)))
        label->SetLabel(wxString::FromUTF8(display));
}

void VSTGUIGeneric::refreshModuleParameters(const std::set<int>& ids)
{
    std::string status;
    // A set runs in ascending order, so the status line ends up with the highest id that has a
    // row: of -2, 4 and 7 it shows 7, and -2 is passed over.
    for (int id : ids) {
        const int sliderId = sliderOfParameter(id);
        Parameter* p = module_->getParameter(id);
        if (sliderId < 0 || !p)
            continue;
        showRow(sliderId, p, status, true);
    }
    if (!status.empty())
        setStatusText(status);
}

} // namespace tarvik
