/*
 * Lays out one knob per matrix cell and keeps knobs and gain parameters in step in both
 * directions. The constructor fills two maps, from control id to parameter index and from
 * parameter index to knob. A user's turn goes through the first map to the module, and a change
 * made elsewhere goes through the second map to the knob.
 */
#include "widgets/mixers/MatrixMixerGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/mixing/MatrixMixer.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/PKnob.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

namespace {
// Scales 0..1 to the knob's 0..255 and truncates, so 0.5 gives 127. A missing parameter shows as
// 0.
int knobPosition(Parameter* parameter)
{
    return parameter ? static_cast<int>(parameter->getNormalizedValue() * 255.0) : 0;
}
} // namespace

MatrixMixerGUI::MatrixMixerGUI(MatrixMixer& matrix, wxWindow* parent, GUIContainer* moduleWindow)
    : ContainedPanel(parent), module(matrix), window(moduleWindow)
{
    SetName("panel");
    SetSize(220, 220);
    applySkinBackground(this);
    const int n = static_cast<int>(module.getSize());
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(n, 5, 5);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int id = takeControlIds(window, 1);
            // Row-major index: with n = 4, row 2 and column 1 give parameter 9.
            const int index = i * n + j;
            auto* knob = new PKnob(this, id, wxSize(30, 30), knobPosition(module.getParameter(index)));
            knob->listener = this;
            Bind(wxEVT_SLIDER, &MatrixMixerGUI::onKnobChanged, this, id);
            // Both maps are filled together for each knob, so an index found in the first one has
            // a knob in the second.
            parameterByControl[id] = index;
            knobsByParameter[index] = knob;
            auto* cell = new wxBoxSizer(wxVERTICAL);
            cell->Add(knob, 1, wxEXPAND);
            grid->Add(cell, 1, wxEXPAND);
        }
    }
    outer->Add(grid, 0, 0);
    outer->SetMinSize(grid->GetMinSize());
    SetSizer(outer);
    outer->Fit(this);
}

void MatrixMixerGUI::onKnobChanged(wxCommandEvent& event)
{
    auto found = parameterByControl.find(event.GetId());
    if (found == parameterByControl.end())
        return;
    // The inverse of the scaling in knobPosition: position 255 becomes 1.0.
    const double position = knobsByParameter[found->second]->GetValue() / 255.0;
    setParameterFromControl(&module, module.getParameter(found->second), window, position);
}

void MatrixMixerGUI::parametersChanged(const std::set<int>& ids)
{
    Parameter* last = nullptr;
    for (int id : ids) {
        auto found = knobsByParameter.find(id);
        if (found == knobsByParameter.end())
            continue;
        Parameter* parameter = module.getParameter(id);
        found->second->SetValue(knobPosition(parameter));
        if (parameter)
            last = parameter;
    }
    // Ids arrive in ascending order, so the status line names the highest changed id that has both
    // a knob and a parameter.
    if (last && window) {
        std::string text;
        module.formatValue(last, text);
        window->setStatusText(last->getName() + ": " + text);
    }
}

// Lets code that knows only a control id reach the gain behind it; an id that belongs to no knob
// here gives null.
Parameter* MatrixMixerGUI::getControlParameter(int controlId)
{
    auto found = parameterByControl.find(controlId);
    return found == parameterByControl.end() ? nullptr : module.getParameter(found->second);
}

PKnob* MatrixMixerGUI::knobOf(int parameterIndex) const
{
    auto found = knobsByParameter.find(parameterIndex);
    return found == knobsByParameter.end() ? nullptr : found->second;
}

} // namespace tarvik
