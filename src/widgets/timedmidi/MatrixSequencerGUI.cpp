/*
 * Lays out the cell controls and the two range boxes and keeps them in step with the module. The
 * constructor takes a block of control ids and records each control with bind, which fills the
 * maps that the handlers and parametersChanged look things up in. User input flows from a handler
 * to the module; changes come back through parametersChanged, which also writes the status line.
 * Typed ranges take a path of their own, commitText, which checks the text before setting
 * anything. The LEDs are output only and get their time from the idle call.
 */
#include "widgets/timedmidi/MatrixSequencerGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/players/MatrixSequencer.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/PKnob.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <algorithm>
#include <string>

namespace tarvik {

namespace {

wxString matrixText(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

} // namespace

MatrixSequencerGUI::MatrixSequencerGUI(MatrixSequencer& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window)
{
    SetName("panel");
    const int rows = int(module.rows());
    const int columns = int(module.columns());
    SetSize(wxSize(columns * 35, rows * 47 + 100));
    applySkinBackground(this);

    // Three ids per cell and two for the range boxes: a 4 by 4 grid takes 50. The id++ steps below
    // must add up to the same number.
    int id = takeControlIds(window, rows * columns * 3 + 2);
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(columns, 5, 5);
    for (uint32_t r = 0; r < module.rows(); ++r)
        for (uint32_t c = 0; c < module.columns(); ++c) {
            auto* cell = new wxBoxSizer(wxVERTICAL);
            auto* top = new wxBoxSizer(wxHORIZONTAL);
            const int enableId = module.cellId(r, c, MatrixSequencer::CellEnable);
            auto* check = new CheckBox(this, id, wxString());
            bool on = false;
            module.getParameter(enableId)->getValue(on);
            check->SetValue(on);
            check->listener = this;
            bind(check, enableId);
            Bind(wxEVT_CHECKBOX, &MatrixSequencerGUI::onCheck, this, id++);
            top->Add(check, 0, wxALIGN_CENTER_VERTICAL);

            const int activeId = module.cellId(r, c, MatrixSequencer::CellActive);
            auto* led = new LED2(this, id++, wxSize(12, 12), *wxRED);
            bool lit = false;
            module.getParameter(activeId)->getValue(lit);
            led->state.gate(lit);
            bind(led, activeId);
            leds_.push_back(led);
            top->Add(led, 0, wxALIGN_CENTER_VERTICAL);
            cell->Add(top, 0, wxALIGN_CENTER_HORIZONTAL);

            const int valueId = module.cellId(r, c, MatrixSequencer::CellValue);
            Parameter* value = module.getParameter(valueId);
            auto* knob = new PKnob(this, id, wxSize(30, 30), int(value->getNormalizedValue() * 255.0));
            knob->listener = this;
            bind(knob, valueId);
            Bind(wxEVT_SLIDER, &MatrixSequencerGUI::onKnob, this, id++);
            cell->Add(knob, 0, wxALIGN_CENTER_HORIZONTAL);
            grid->Add(cell, 0, wxALIGN_CENTER);
        }
    box->Add(grid, 0, wxALL, 5);

    auto* range = new wxFlexGridSizer(2, 5, 5);
    for (int p : {int(MatrixSequencer::MinValue), int(MatrixSequencer::MaxValue)}) {
        Parameter* parameter = module.getParameter(p);
        range->Add(new StaticText(this, wxID_ANY, matrixText(parameter->getName())), 0, wxALIGN_CENTER_VERTICAL);
        auto* text = new TextBox(this, id, wxString(), wxSize(90, -1), wxTE_PROCESS_ENTER);
        bind(text, p);
        showValueText(text, p);
        Bind(wxEVT_TEXT_ENTER, &MatrixSequencerGUI::onText, this, id);
        // Enter and leaving the box end in the same handler under the same id, so only this second
        // Bind moves the id on.
        Bind(EVT_TEXTBOX_FOCUS_LOST, &MatrixSequencerGUI::onText, this, id++);
        range->Add(text, 0, wxEXPAND);
        (p == MatrixSequencer::MinValue ? minimum_ : maximum_) = text;
    }
    box->Add(range, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(box);
    // The range boxes need more width than a 4-column grid gives.
    const wxSize fitted = box->GetMinSize();
    // The larger of the grid estimate and the sizer's need wins in each direction: 4 columns give
    // 140 pixels, and a sizer asking for 170 makes the panel 170 wide.
    const wxSize size(std::max(columns * 35, fitted.x), std::max(rows * 47 + 100, fitted.y));
    SetMinSize(size);
    SetSize(size);
    Layout();
}

// Expects the control to have its final id, since that is the key of one map; the other holds the
// window itself, which stays owned by its wxWidgets parent.
int MatrixSequencerGUI::bind(wxWindow* control, int parameterId)
{
    parameterOfControl_[control->GetId()] = parameterId;
    controlOfParameter_[parameterId] = control;
    return control->GetId();
}

wxWindow* MatrixSequencerGUI::controlOf(int parameterId) const
{
    const auto found = controlOfParameter_.find(parameterId);
    return found == controlOfParameter_.end() ? nullptr : found->second;
}

// Null for an unknown id and for LEDs. onKnob and onCheck look their parameter up here too, so
// they stop on null.
Parameter* MatrixSequencerGUI::getControlParameter(int controlId)
{
    const auto found = parameterOfControl_.find(controlId);
    if (found == parameterOfControl_.end())
        return nullptr;
    Parameter* p = module_.getParameter(found->second);
    // The LEDs only show the position.
    if (p && p->getGUIKind() == toGUIKind(Control::LED))
        return nullptr;
    return p;
}

void MatrixSequencerGUI::showValueText(TextBox* box, int parameterId)
{
    double value = 0.0;
    module_.getParameter(parameterId)->getValue(value);
    std::string text;
    PDoubleToString(text, value, true);
    // ChangeValue, unlike SetValue, sends no text event, so refreshing the box does not look like
    // typing.
    box->ChangeValue(matrixText(text));
}

void MatrixSequencerGUI::showStatus(Parameter* parameter)
{
    if (!window_ || !parameter)
        return;
    std::string value;
    module_.formatValue(parameter, value);
    window_->setStatusText(parameter->getName() + ": " + value);
}

void MatrixSequencerGUI::onKnob(wxCommandEvent& event)
{
    auto* knob = dynamic_cast<PKnob*>(FindWindow(event.GetId()));
    Parameter* p = getControlParameter(event.GetId());
    if (!knob || !p)
        return;
    // The knob's 0..255 becomes 0..1: position 204 gives 0.8.
    setParameterFromControl(&module_, p, window_, knob->GetValue() / 255.0);
}

void MatrixSequencerGUI::onCheck(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    if (!p)
        return;
    module_.setParameterBool(p, event.IsChecked());
    commitParameter(&module_, p);
}

void MatrixSequencerGUI::onText(wxCommandEvent& event)
{
    if (auto* box = dynamic_cast<TextBox*>(FindWindow(event.GetId())))
        commitText(box);
}

// A box other than minimum_ counts as the maximum. The limits are inclusive: with a user range of
// 0 to 127, 127 is taken and 128 is not.
void MatrixSequencerGUI::commitText(TextBox* box)
{
    const int parameterId = box == minimum_ ? int(MatrixSequencer::MinValue) : int(MatrixSequencer::MaxValue);
    Parameter* p = module_.getParameter(parameterId);
    double value = 0.0;
    const std::string text = box->GetValue().ToStdString(wxConvUTF8);
    if (PStrtod(text.c_str(), value) && value >= p->getUserMin() && value <= p->getUserMax()) {
        module_.setParameterDouble(p, value);
        module_.fireParameterUpdate(p, true);
    }
    // Runs after success as well, so the box ends up with the module's value in its standard
    // format.
    showValueText(box, parameterId);
}

void MatrixSequencerGUI::parametersChanged(const std::set<int>& ids)
{
    Parameter* last = nullptr;
    for (int id : ids) {
        wxWindow* control = controlOf(id);
        Parameter* p = module_.getParameter(id);
        if (!control || !p)
            continue;
        // The range boxes are told apart by id before the GUI kind is looked at. The static_casts
        // below carry no check: they depend on each parameter's kind matching the control the
        // constructor made for it.
        if (id == MatrixSequencer::MinValue || id == MatrixSequencer::MaxValue) {
            showValueText(static_cast<TextBox*>(control), id);
        } else if (p->getGUIKind() == toGUIKind(Control::Knob)) {
            static_cast<PKnob*>(control)->SetValue(int(p->getNormalizedValue() * 255.0));
        } else {
            bool on = false;
            p->getValue(on);
            if (p->getGUIKind() == toGUIKind(Control::LED))
                static_cast<LED2*>(control)->state.gate(on);
            else
                static_cast<CheckBox*>(control)->SetValue(on);
        }
        last = p;
    }
    // The set runs in ascending order, so of several changes the highest id shown here reaches the
    // status line. With no match it stays null and the line is left alone.
    showStatus(last);
}

void MatrixSequencerGUI::guiIdle(double elapsedMs)
{
    for (LED2* led : leds_)
        led->tick(elapsedMs);
}

} // namespace tarvik
