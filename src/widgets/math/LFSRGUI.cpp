/*
 * Shows the shift register's taps as a clickable row of cells with two choices below, and writes
 * edits straight to the module's parameters. A click on a cell or a choice event sets the
 * parameter, calls commitParameter and repaints the cells; changes from elsewhere come in through
 * parametersChanged. Painting reads length and taps from the module afresh each time, so a repaint
 * is enough to bring the cells up to date. Cell index i doubles as the parameter id of tap i.
 */
#include "widgets/math/LFSRGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/math/logic/LFSR.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

namespace tarvik {

namespace lfsr_gui {

// A missing parameter reads as 0. For Length that paints every cell black and, less 1, becomes
// wxNOT_FOUND, which leaves the length choice without a selection.
int intValue(const LFSR& module, int id)
{
    int value = 0;
    if (const Parameter* p = const_cast<LFSR&>(module).getParameter(id))
        p->getValue(value);
    return value;
}

} // namespace lfsr_gui

wxBEGIN_EVENT_TABLE(LFSRCanvas, wxPanel)
    EVT_PAINT(LFSRCanvas::onPaint)
    EVT_MOUSE_EVENTS(LFSRCanvas::onMouse)
    // A press toggles its tap at once: a lost mouse leaves nothing to end.
    EVT_MOUSE_CAPTURE_LOST(LFSRCanvas::onCaptureLost)
wxEND_EVENT_TABLE()

LFSRCanvas::LFSRCanvas(LFSR& lfsr, LFSRGUI& owner)
    : wxPanel(&owner, wxID_ANY, wxPoint(0, 0), wxSize(650, 50), 0, "panel"), module(lfsr), panel(owner)
{
    applySkinBackground(this);
}

// wxWidgets does not allow a window to be destroyed while it holds the mouse, which could happen
// if the panel closes between press and release.
LFSRCanvas::~LFSRCanvas()
{
    if (HasCapture())
        ReleaseMouse();
}

int LFSRCanvas::cellAt(int x)
{
    if (x < 0)
        x = 0;
    if (x > 640)
        return -1;
    // The cast truncates toward zero, so x = 2 gives -3 / 19.0 = -0.16 and cell 0 rather than -1;
    // x = 613 gives 608 / 19.0 = 32, one past the last cell.
    const int cell = static_cast<int>((x - kLeft) / static_cast<double>(kCell));
    return cell > LFSR::kBits - 1 ? -1 : cell;
}

void LFSRCanvas::onPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const int length = lfsr_gui::intValue(module, LFSR::Length);
    for (int i = 0; i < LFSR::kBits; ++i) {
        const int x = kLeft + kCell * i;
        // With a length of 8, cells 0 to 7 are white and cell 8, at x = 5 + 19 * 8 = 157, starts
        // the black run.
        if (i < length) {
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(x, kTop, kCell, kCell);
            bool on = false;
            if (const Parameter* tap = module.getParameter(i))
                tap->getValue(on);
            if (on) {
                dc.DrawLine(x, kTop, x + kCell, kTop + kCell);
                dc.DrawLine(x, kTop + kCell, x + kCell, kTop);
            }
        } else {
            dc.SetBrush(*wxBLACK_BRUSH);
            dc.DrawRectangle(x, kTop, kCell, kCell);
        }
    }
    event.Skip();
}

void LFSRCanvas::onMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) {
        // Captured before the hit test, so a press beside the cells also holds the mouse until the
        // release below.
        if (!HasCapture())
            CaptureMouse();
        const int cell = cellAt(event.GetX());
        if (cell < 0)
            return;
        Parameter* tap = module.getParameter(cell);
        if (!tap)
            return;
        bool on = false;
        tap->getValue(on);
        module.setParameterBool(tap, !on);
        panel.commitParameter(&module, tap);
        Refresh(true);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
    }
}

LFSRGUI::LFSRGUI(LFSR& lfsr, wxWindow* parent, GUIContainer* window) : ContainedPanel(parent), module(lfsr)
{
    SetName("panel");
    SetSize(640, 40);
    applySkinBackground(this);
    auto* top = new wxFlexGridSizer(1, 5, 5);
    tapCanvas = new LFSRCanvas(module, *this);
    top->Add(tapCanvas);

    auto* controls = new wxFlexGridSizer(2, 5, 5);
    lengthId = takeControlIds(window, 2);
    directionId = lengthId + 1;
    const auto label = [&](int id) {
        const Parameter* p = module.getParameter(id);
        return new StaticText(this, wxID_ANY, wxString::FromUTF8(p ? p->getName() : ""));
    };
    controls->Add(label(LFSR::Length), 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    length = new Choice(this, lengthId);
    for (int n = 1; n <= LFSR::kBits; ++n)
        length->Append(wxString::Format("%d", n));
    // Item 0 reads "1", so the selection is the length less one: length 16 is item 15.
    length->SetSelection(lfsr_gui::intValue(module, LFSR::Length) - 1);
    length->listener = this;
    controls->Add(length, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    controls->Add(label(LFSR::Direction), 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    direction = new Choice(this, directionId);
    direction->Append(_("Right"));
    direction->Append(_("Left"));
    direction->SetSelection(lfsr_gui::intValue(module, LFSR::Direction));
    direction->listener = this;
    controls->Add(direction, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(controls, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);

    length->Bind(wxEVT_CHOICE, &LFSRGUI::onChoice, this, lengthId);
    direction->Bind(wxEVT_CHOICE, &LFSRGUI::onChoice, this, directionId);
}

Parameter* LFSRGUI::getControlParameter(int controlId)
{
    if (controlId == lengthId)
        return module.getParameter(LFSR::Length);
    if (controlId == directionId)
        return module.getParameter(LFSR::Direction);
    return nullptr;
}

void LFSRGUI::onChoice(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    auto* choice = dynamic_cast<wxChoice*>(event.GetEventObject());
    if (!p || !choice || choice->GetSelection() == wxNOT_FOUND)
        return;
    // Only the length list starts at 1 and needs the offset added back; for the direction the item
    // index itself is stored, 0 for "Right".
    p->setValue(event.GetId() == lengthId ? choice->GetSelection() + 1 : choice->GetSelection());
    commitParameter(&module, p);
    tapCanvas->Refresh(true);
}

void LFSRGUI::parametersChanged(const std::set<int>& ids)
{
    bool repaint = false;
    for (int id : ids) {
        if (id == LFSR::Direction) {
            direction->SetSelection(lfsr_gui::intValue(module, LFSR::Direction));
        } else if (id == LFSR::Length) {
            length->SetSelection(lfsr_gui::intValue(module, LFSR::Length) - 1);
            repaint = true;
        } else if (id >= 0 && id < LFSR::kBits) {
            // Several changed taps cost one repaint after the loop; a new direction needs none,
            // since the cells don't show it.
            repaint = true;
        }
    }
    if (repaint)
        tapCanvas->Refresh(true);
}

} // namespace tarvik
