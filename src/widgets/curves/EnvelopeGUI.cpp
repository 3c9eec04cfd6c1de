/*
 * Connects three controls to an Envelope module and to its curve window. User actions meet in
 * onCommand, which sorts them by control id and writes to the module. Changes from the module's
 * side come in through parametersChanged and nameChanged, which bring the check box and the title
 * up to date. guiIdle drives the curve window, since the view has no timer of its own.
 */
#include "widgets/curves/EnvelopeGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/envelopes/Envelope.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/curves/CurveView.h"
#include "widgets/curves/CurveViewFrame.h"
#include "widgets/curves/TLLayerGraph.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>


namespace tarvik {

// The controls use idBase + 1 to idBase + 3: if takeControlIds returns 100, idBase is 99 and the
// ids are 100, 101 and 102. A four-channel envelope shows parameter 0, any other parameter 1.
EnvelopeGUI::EnvelopeGUI(Envelope& envelope, wxWindow* parent, GUIContainer* moduleWindow)
    : ContainedPanel(parent), module(envelope), window(moduleWindow), idBase(takeControlIds(moduleWindow, 3) - 1),
      shownParameter(envelope.isFourChannel() ? 0 : 1)
{
    SetName("panel");
    applySkinBackground(this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new PButton(this, idBase + 1, _("Edit Envelope")), 0, wxLEFT | wxTOP | wxALIGN_CENTER_VERTICAL, 5);
    slide = new CheckBox(this, idBase + 2, _("Slide Mode"));
    row->Add(slide, 0, wxTOP | wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    Parameter* p = module.getParameter(shownParameter);
    shown = new CheckBox(this, idBase + 3, p ? wxString::FromUTF8(p->getName()) : wxString());
    bool on = false;
    if (p)
        p->getValue(on);
    shown->SetValue(on);
    row->Add(shown, 0, wxTOP | wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
    SetSizerAndFit(row);
    Bind(wxEVT_MENU, &EnvelopeGUI::onCommand, this, idBase + 1);
    // Bound for any id, so onCommand passes on check boxes it does not know.
    Bind(wxEVT_CHECKBOX, &EnvelopeGUI::onCommand, this);
}

EnvelopeGUI::~EnvelopeGUI()
{
    // The frame is a child of the top-level window, not of this panel, and its view refers to the
    // module, so it must be taken down here.
    if (frame)
        frame->Destroy();
}

void EnvelopeGUI::openCurveWindow()
{
    if (!frame) {
        // Passing false makes a close request hide the frame, so this pointer stays good and a
        // later click shows the same window with its zoom and points.
        frame = new CurveViewFrame(wxGetTopLevelParent(this), false);
        // The frame owns the view as its child window, and the view enters itself in frame->view;
        // the module serves as its point store.
        new CurveView(frame, module);
        frame->SetTitle(wxString::FromUTF8(module.getName()));
        frame->Show();
    }
    frame->Show();
    frame->Raise();
}

void EnvelopeGUI::onCommand(wxCommandEvent& event)
{
    if (event.GetId() == idBase + 1) {
        openCurveWindow();
    } else if (event.GetId() == idBase + 2) {
        module.setSlideMode(slide->GetValue());
    } else if (event.GetId() == idBase + 3) {
        Parameter* p = module.getParameter(shownParameter);
        if (p) {
            p->setValue(shown->GetValue());
            commitParameter(&module, p);
        }
    } else {
        event.Skip();
    }
}

void EnvelopeGUI::parametersChanged(const std::set<int>& ids)
{
    if (!ids.count(shownParameter))
        return;
    bool on = false;
    if (Parameter* p = module.getParameter(shownParameter))
        p->getValue(on);
    shown->SetValue(on);
}

void EnvelopeGUI::nameChanged(const std::string&)
{
    if (frame)
        frame->SetTitle(wxString::FromUTF8(module.getName()));
}

void EnvelopeGUI::guiIdle(double elapsedMs)
{
    if (!frame || !frame->view)
        return;
    // The reload comes before the tick so that the tick works on the new points. A hidden window
    // is served too and is up to date when shown again.
    if (module.curveChanged())
        frame->view->graphLayer().reloadPoints();
    frame->view->OnIdle(elapsedMs);
}

} // namespace tarvik
