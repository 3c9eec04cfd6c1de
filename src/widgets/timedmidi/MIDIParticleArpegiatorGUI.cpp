/*
 * Builds the rows of parameter controls and sets the simulation view beside them. The constructor
 * fills two maps, control id to parameter and back; a control event goes through the first to
 * change the module, and a reported parameter change goes through the second to update the
 * control. The window's idle call drives the view's simulation.
 */
#include "widgets/timedmidi/MIDIParticleArpegiatorGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/timedmidi/MIDIParticleArpegiatorGLCanvas.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

#include <algorithm>
#include <vector>

namespace tarvik {

MIDIParticleArpegiatorGUI::MIDIParticleArpegiatorGUI(MIDIParticleArpegiator& module, wxWindow* parent,
                                                     GUIContainer* window)
    : ContainedPanel(parent), module_(module), window_(window)
{
    SetName("panel");
    applySkinBackground(this);
    std::vector<Parameter*> parameters;
    module.getParameters(parameters);
    // Parameters with a negative id get no row, and the sort makes the rows and control ids follow
    // the parameter ids whatever order the module listed them in.
    parameters.erase(std::remove_if(parameters.begin(), parameters.end(), [](Parameter* p) { return p->getId() < 0; }),
                     parameters.end());
    std::sort(parameters.begin(), parameters.end(),
              [](Parameter* a, Parameter* b) { return a->getId() < b->getId(); });
    // Ids are taken as one block, so this count must match the ++id steps of the loop below. Two
    // sliders, a check box and one parameter of another kind take 3 ids, though all four get a
    // label.
    int controls = 0;
    for (Parameter* p : parameters)
        if (p->getGUIKind() == toGUIKind(Control::Slider) || p->getGUIKind() == toGUIKind(Control::Checkbox))
            ++controls;
    int id = takeControlIds(window, controls);

    auto* outer = new wxFlexGridSizer(2, 0, 0);
    outer->AddGrowableCol(1);
    outer->AddGrowableRow(0);
    auto* left = new wxFlexGridSizer(2, 5, 5);
    left->AddGrowableCol(1);
    for (Parameter* p : parameters) {
        left->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(p->getName().c_str())), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        const int kind = p->getGUIKind();
        if (kind == toGUIKind(Control::Checkbox)) {
            auto* box = new CheckBox(this, id, wxString());
            bool on = false;
            p->getValue(on);
            box->SetValue(on);
            box->listener = this;
            left->Add(box, 0, wxALIGN_CENTER | wxRIGHT, 5);
            Bind(wxEVT_CHECKBOX, &MIDIParticleArpegiatorGUI::onControl, this, id);
        } else if (kind == toGUIKind(Control::Slider)) {
            // The normalised value is cut to a whole position: 0.5 gives 127.5 and shows as 127.
            auto* slider = new Slider(this, id, int(p->getNormalizedValue() * 255.0));
            slider->listener = this;
            slider->SetMinSize(wxSize(120, -1));
            left->Add(slider, 1, wxEXPAND | wxRIGHT, 5);
            Bind(wxEVT_SLIDER, &MIDIParticleArpegiatorGUI::onControl, this, id);
        } else {
            // An empty cell fills the control column so that the next label still starts a row; no
            // id is used up.
            left->AddSpacer(0);
            continue;
        }
        byControl_[id] = {p->getId(), kind};
        byParameter_[p->getId()] = {id, kind};
        ++id;
    }
    outer->Add(left, 0, wxALL, 5);
    view_ = new MIDIParticleArpegiatorGLCanvas(this, module);
    // wxSHAPED keeps the square view square, which its drawing relies on with a fixed aspect of 1.
    outer->Add(view_, 1, wxSHAPED | wxALIGN_CENTER);
    SetSizerAndFit(outer);
    view_->Show();
}

wxWindow* MIDIParticleArpegiatorGUI::controlOf(int parameterId) const
{
    const auto found = byParameter_.find(parameterId);
    return found == byParameter_.end() ? nullptr : FindWindow(found->second.first);
}

Parameter* MIDIParticleArpegiatorGUI::getControlParameter(int controlId)
{
    const auto found = byControl_.find(controlId);
    return found == byControl_.end() ? nullptr : module_.getParameter(found->second.first);
}

// A slider position becomes 0..1, such as 51 giving 0.2, while a switch is set and committed at
// once. Ids that have no entry in the map are ignored.
void MIDIParticleArpegiatorGUI::onControl(wxCommandEvent& event)
{
    const auto found = byControl_.find(event.GetId());
    if (found == byControl_.end())
        return;
    Parameter* p = module_.getParameter(found->second.first);
    if (!p)
        return;
    if (found->second.second == toGUIKind(Control::Slider)) {
        auto* slider = dynamic_cast<Slider*>(FindWindow(event.GetId()));
        if (slider)
            setParameterFromControl(&module_, p, window_, slider->GetValue() / 255.0);
    } else {
        module_.setParameterBool(p, event.IsChecked());
        commitParameter(&module_, p);
    }
}

// The ids may include parameters without a control here, which are skipped. The control's class,
// not the stored kind, decides how it is updated.
void MIDIParticleArpegiatorGUI::parametersChanged(const std::set<int>& ids)
{
    for (int id : ids) {
        const auto found = byParameter_.find(id);
        Parameter* p = module_.getParameter(id);
        if (found == byParameter_.end() || !p)
            continue;
        wxWindow* control = FindWindow(found->second.first);
        if (auto* slider = dynamic_cast<Slider*>(control)) {
            slider->SetValue(int(p->getNormalizedValue() * 255.0));
        } else if (auto* box = dynamic_cast<CheckBox*>(control)) {
            bool on = false;
            p->getValue(on);
            box->SetValue(on);
        }
    }
}

void MIDIParticleArpegiatorGUI::guiIdle(double)
{
    if (view_)
        view_->tick();
}

} // namespace tarvik
