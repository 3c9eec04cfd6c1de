/*
 * Draws a row of step cells and turns clicks and two choices into parameter changes on the gate
 * trigger sequencer. A left press on the canvas becomes a step index, which doubles as the id of
 * the on/off parameter to flip, and the change is committed through the owning panel. Step changes
 * made elsewhere arrive through parametersChanged, and the playing step is found by polling in
 * guiIdle. Both lead to a repaint that reads the step states from the module afresh, so the canvas
 * keeps no copy of them.
 */
#include "widgets/sequencers/GateTriggerSeqGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/generators/GateTrigger.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <cmath>

namespace tarvik {

GateTriggerSeqCanvas::GateTriggerSeqCanvas(GateTriggerSequencer& module, GateTriggerSeqGUI& panel)
    : wxPanel(&panel, wxID_ANY, wxPoint(0, 0), wxSize(module.stepCount() * 20 + 10, 50), 0, "panel"),
      module_(module), panel_(panel), steps_(module.stepCount())
{
    applySkinBackground(this);
    Bind(wxEVT_PAINT, &GateTriggerSeqCanvas::onPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
                             wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK,
                             wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &GateTriggerSeqCanvas::onMouse, this);
    // A press toggles its step at once: a lost mouse leaves nothing to end.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

GateTriggerSeqCanvas::~GateTriggerSeqCanvas()
{
    // wxWidgets requires the capture to be released before the window is destroyed, and a panel
    // closed with the button held down still has it.
    if (HasCapture())
        ReleaseMouse();
}

int GateTriggerSeqCanvas::stepAt(int x) const
{
    // trunc rounds toward zero, so the left margin counts as the first step: x = 0 gives -5 / 19 =
    // -0.26, hence 0, while x = 24 gives 19 / 19 = 1. With 16 steps, x = 308 is still step 15 and
    // x = 309 gives 16, hence -1.
    const int index = static_cast<int>(std::trunc((std::max(x, 0) - kLeft) / double(kCell)));
    return index < steps_ ? index : -1;
}

void GateTriggerSeqCanvas::onPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    dc.SetPen(*wxBLACK_PEN);
    dc.Clear();
    for (int i = 0; i < steps_; ++i) {
        const int x = kLeft + kCell * i;
        // The same pen draws the cross, so a playing step that is on gets a green cross as well as
        // a green outline.
        dc.SetPen(i == currentStep_ ? *wxGREEN_PEN : *wxBLACK_PEN);
        dc.DrawRectangle(x, 5, kCell, kCell);
        if (module_.stepOn(i)) {
            dc.DrawLine(x, 5, x + kCell, 5 + kCell);
            dc.DrawLine(x, 5 + kCell, x + kCell, 5);
        }
    }
    ++paints_;
    event.Skip();
}

void GateTriggerSeqCanvas::onMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        // The capture is taken before the hit test, so a press past the last cell holds it too
        // until the button comes up.
        if (!HasCapture())
            CaptureMouse();
        const int step = stepAt(event.GetX());
        if (step < 0)
            return;
        // Step i is parameter i, a mapping parametersChanged relies on as well.
        Parameter* p = module_.getParameter(step);
        if (!p)
            return;
        bool on = false;
        p->getValue(on);
        module_.setParameterBool(p, !on);
        panel_.commitParameter(&module_, p);
        Refresh(true);
    } else if (event.GetEventType() == wxEVT_LEFT_UP) {
        if (HasCapture())
            ReleaseMouse();
    }
}

GateTriggerSeqGUI::GateTriggerSeqGUI(GateTriggerSequencer& module, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module_(module), steps_(module.stepCount())
{
    SetName("panel");
    SetSize(wxSize(steps_ * 20, 40));
    applySkinBackground(this);
    auto* top = new wxFlexGridSizer(1, 5, 5);
    canvas_ = new GateTriggerSeqCanvas(module, *this);
    top->Add(canvas_);

    auto* controls = new wxFlexGridSizer(4, 5, 5);
    const auto label = [this](int parameter) {
        const Parameter* p = module_.getParameter(parameter);
        return new StaticText(this, wxID_ANY, wxString::FromUTF8(p ? p->getName() : std::string()));
    };
    // Two consecutive ids are taken; onChoice tells the choices apart by them.
    const int first = takeControlIds(window, 2);
    startId_ = first;
    endId_ = first + 1;
    controls->Add(label(module.startPointId()), 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    start_ = makeChoice(startId_, module.startPointId());
    controls->Add(start_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    controls->Add(label(module.endPointId()), 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    end_ = makeChoice(endId_, module.endPointId());
    controls->Add(end_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(controls, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);
    top->Fit(this);
    focusWindow = canvas_;
}

Choice* GateTriggerSeqGUI::makeChoice(int id, int parameter)
{
    auto* choice = new Choice(this, id);
    for (int i = 1; i <= steps_; ++i)
        choice->Append(wxString::Format("%d", i));
    int value = 1;
    if (const Parameter* p = module_.getParameter(parameter))
        p->getValue(value);
    // The entries start at "1", so a value of 6 selects index 5.
    choice->SetSelection(value - 1);
    choice->Bind(wxEVT_CHOICE, &GateTriggerSeqGUI::onChoice, this, id);
    return choice;
}

void GateTriggerSeqGUI::onChoice(wxCommandEvent& event)
{
    Choice* choice = nullptr;
    int parameter = 0;
    if (event.GetId() == startId_) {
        choice = start_;
        parameter = module_.startPointId();
    } else if (event.GetId() == endId_) {
        choice = end_;
        parameter = module_.endPointId();
    } else {
        return;
    }
    Parameter* p = module_.getParameter(parameter);
    if (!p)
        return;
    p->setValue(choice->GetSelection() + 1);
    commitParameter(&module_, p);
    canvas_->Refresh();
}

void GateTriggerSeqGUI::guiIdle(double)
{
    const int step = module_.currentStep();
    // Panel and canvas both start at step 0, so nothing is repainted here until the module leaves
    // that step.
    if (step == lastShownStep_)
        return;
    canvas_->setCurrentStep(step);
    canvas_->Refresh(true);
    lastShownStep_ = step;
}

void GateTriggerSeqGUI::parametersChanged(const std::set<int>& ids)
{
    bool repaint = false;
    // Changed steps are gathered into one repaint however many there are, while a start or end
    // point only moves its own choice.
    for (int id : ids) {
        if (id >= 0 && id < steps_) {
            repaint = true;
        } else if (id == module_.startPointId() || id == module_.endPointId()) {
            int value = 1;
            module_.getParameter(id)->getValue(value);
            (id == module_.startPointId() ? start_ : end_)->SetSelection(value - 1);
        }
    }
    if (repaint)
        canvas_->Refresh(true);
}

} // namespace tarvik
