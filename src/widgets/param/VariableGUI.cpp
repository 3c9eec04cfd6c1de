/*
 * Edits parameter 0 of a module in three ways: by its range bounds, by a slider and by a number
 * typed in a box. onControl handles all of them by control id and then refreshes the controls that
 * depend on the change; parametersChanged refreshes everything after a change from outside. The
 * parameter pointer is fetched once at construction and may be null, so both entry points test it
 * before the show methods use it.
 */
#include "widgets/param/VariableGUI.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <cmath>
#include <string>

namespace tarvik {

namespace {

wxString numberText(double v)
{
    std::string text;
    PDoubleToString(text, v, false);
    return wxString::FromUTF8(text);
}

wxString valueText(const Parameter* p)
{
    std::string text;
    if (p)
        p->getValueText(text);
    return wxString::FromUTF8(text);
}

} // namespace

VariableGUI::VariableGUI(Nodlet& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), parameter_(module.getParameter(0)),
      firstId_(takeControlIds(window, 4))
{
    dressAsPanel();
    // A missing parameter still gives a complete panel, with the range 0 to 1 and the slider at 0.
    const double lo = parameter_ ? parameter_->getUserMin() : 0.0;
    const double hi = parameter_ ? parameter_->getUserMax() : 1.0;
    auto* outer = new wxFlexGridSizer(0, 1, 5, 5);
    outer->AddGrowableCol(0);

    auto* range = new wxFlexGridSizer(0, 4, 5, 5);
    range->AddGrowableCol(1);
    range->AddGrowableCol(3);
    // The id offsets are fixed and read back in onControl: 0 is Min, 1 Max, 2 the slider and 3 the
    // value box.
    minBox_ = new TextBox(this, firstId_, numberText(lo), wxDefaultSize, wxTE_PROCESS_ENTER);
    maxBox_ = new TextBox(this, firstId_ + 1, numberText(hi), wxDefaultSize, wxTE_PROCESS_ENTER);
    range->Add(new StaticText(this, wxID_ANY, _("Min")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    range->Add(minBox_, 1, wxEXPAND | wxALL, 5);
    range->Add(new StaticText(this, wxID_ANY, _("Max")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    range->Add(maxBox_, 1, wxEXPAND | wxALL, 5);

    auto* value = new wxFlexGridSizer(0, 3, 5, 5);
    value->AddGrowableCol(1);
    value->AddGrowableCol(2);
    const wxString name = wxString::FromUTF8(parameter_ ? parameter_->getName() : std::string());
    slider_ = new Slider(this, firstId_ + 2, parameter_ ? positionOf(*parameter_) : 0);
    slider_->listener = this;
    valueBox_ = new TextBox(this, firstId_ + 3, valueText(parameter_), wxDefaultSize, wxTE_PROCESS_ENTER);
    value->Add(new StaticText(this, wxID_ANY, name), 0, wxALIGN_CENTER_VERTICAL);
    value->Add(slider_, 1, wxEXPAND);
    value->Add(valueBox_, 1, wxEXPAND);

    outer->Add(range, 1, wxEXPAND | wxALL, 5);
    outer->Add(value, 1, wxEXPAND | wxALL, 5);
    takeSizer(outer);

    Bind(wxEVT_TEXT_ENTER, &VariableGUI::onControl, this, firstId_, firstId_ + 3);
    Bind(EVT_TEXTBOX_FOCUS_LOST, &VariableGUI::onControl, this, firstId_, firstId_ + 3);
    Bind(wxEVT_SLIDER, &VariableGUI::onControl, this, firstId_ + 2);
    focusWindow = valueBox_;
}

Parameter* VariableGUI::getControlParameter(int controlId)
{
    // The text boxes report no parameter; just the slider does.
    return controlId == firstId_ + 2 ? parameter_ : nullptr;
}

// Maps the normalised value to 0..255 by cutting off the fraction: 0.5 gives 127.5 and so 127. The
// negated test also sends NaN to 0 before the cast to int, which would be undefined for it.
int VariableGUI::positionOf(const Parameter& p)
{
    const double position = p.getNormalizedValue() * 255.0;
    if (!(position > 0))
        return 0;
    return position >= 255 ? 255 : static_cast<int>(position);
}

bool VariableGUI::acceptValue(Parameter& p, const std::string& text)
{
    double v = 0.0;
    // Both ends of the range count as inside. NaN fails the comparisons and is refused like text
    // that does not parse.
    if (!PStringToDouble(text, v) || !(p.getUserMin() <= v && v <= p.getUserMax()))
        return false;
    p.setValue(static_cast<float>(v));
    return true;
}

void VariableGUI::showValue()
{
    slider_->SetValue(positionOf(*parameter_));
    valueBox_->ChangeValue(valueText(parameter_));
}

void VariableGUI::showAll()
{
    showValue();
    minBox_->ChangeValue(numberText(parameter_->getUserMin()));
    maxBox_->ChangeValue(numberText(parameter_->getUserMax()));
}

void VariableGUI::onControl(wxCommandEvent& event)
{
    if (!parameter_)
        return;
    const int which = event.GetId() - firstId_;
    if (which == 0 || which == 1) {
        TextBox* box = which == 0 ? minBox_ : maxBox_;
        double v = 0.0;
        const bool parsed = PStringToDouble(box->GetValue().utf8_string(), v);
        if (parsed && (which == 0 ? parameter_->setUserMin(v) : parameter_->setUserMax(v))) {
            // The slider shows the value relative to the range, so it may have to move even if the
            // value stays: on a linear scale 0.5 in 0 to 1 sits at 127, and with Max raised to 2
            // at 63.
            showValue();
            module_.fireParameterUpdate(parameter_, true);
        } else {
            box->ChangeValue(numberText(which == 0 ? parameter_->getUserMin() : parameter_->getUserMax()));
        }
    } else if (which == 2) {
        double value = 0.0;
        // The factor is 1/255, the reverse of positionOf: position 51 becomes 0.2. If denormalize
        // fails, setValue is skipped and the box shows the value still held.
        if (parameter_->denormalize(value, slider_->GetValue() * 0.00392156862745098))
            parameter_->setValue(value);
        valueBox_->ChangeValue(valueText(parameter_));
        commitParameter(&module_, parameter_);
    } else if (which == 3) {
        if (acceptValue(*parameter_, valueBox_->GetValue().utf8_string())) {
            // The typed text stays as it is; only the slider has to follow.
            slider_->SetValue(positionOf(*parameter_));
            commitParameter(&module_, parameter_);
        } else {
            valueBox_->ChangeValue(valueText(parameter_));
        }
    }
}

void VariableGUI::parametersChanged(const std::set<int>& ids)
{
    if (parameter_ && ids.count(0))
        showAll();
}

} // namespace tarvik
