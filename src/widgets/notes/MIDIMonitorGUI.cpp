/*
 * Connects three parameters of a log module to a check box, a text area and a button. User actions
 * on the box and the button go through onControl, which finds the parameter by control id, sets it
 * and commits it. The log runs the other way: parametersChanged copies it into the area, and
 * nothing is bound to the area's own events.
 */
#include "widgets/notes/MIDIMonitorGUI.h"

#include "model/parameters/Parameter.h"
#include "modules/monitors/LogMonitor.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextAreas.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/windows/PanelControlIds.h"

#include <wx/sizer.h>

namespace tarvik {

MIDIMonitorGUI::MIDIMonitorGUI(LogMonitor& monitor, wxWindow* parent, GUIContainer* window)
    : ContainedPanel(parent), module(monitor)
{
    dressAsPanel();
    // One call reserves three ids in a row: if it returned 40, the box would have 40, the area 41
    // and the button 42.
    freezeId = takeControlIds(window, 3);
    activityId = freezeId + 1;
    clearId = freezeId + 2;
    auto* sizer = new wxFlexGridSizer(2, 5, 5);
    sizer->AddGrowableCol(1);
    sizer->AddGrowableRow(1);
    const auto label = [&](int id) {
        const Parameter* p = module.getParameter(id);
        sizer->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(p ? p->getName() : "")), 1,
                   wxALL | wxALIGN_RIGHT, 5);
    };

    label(LogMonitor::Freeze);
    freeze = new CheckBox(this, freezeId, wxString());
    // Stays false when the parameter is missing, so the box then starts unchecked.
    bool frozen = false;
    if (const Parameter* p = module.getParameter(LogMonitor::Freeze))
        p->getValue(frozen);
    freeze->SetValue(frozen);
    freeze->listener = this;
    sizer->Add(freeze, 1, wxALL, 5);

    label(LogMonitor::Activity);
    const Parameter* log = module.getParameter(LogMonitor::Activity);
    activity = newTextArea(this, activityId, log ? log->getStringValue() : std::string(),
                           wxTE_MULTILINE | wxTE_RICH, 12);
    activity->SetFont(wxFont(12, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    sizer->Add(activity, 1, wxEXPAND | wxALL, 5);

    label(LogMonitor::ClearBuffer);
    clear = new PButton(this, clearId, _("Send command"));
    sizer->Add(clear, 1, wxALL, 5);

    takeSizer(sizer);

    freeze->Bind(wxEVT_CHECKBOX, &MIDIMonitorGUI::onControl, this, freezeId);
    // The button's click is taken as a menu event, not as wxEVT_BUTTON.
    clear->Bind(wxEVT_MENU, &MIDIMonitorGUI::onControl, this, clearId);
}

Parameter* MIDIMonitorGUI::getControlParameter(int controlId)
{
    if (controlId == freezeId)
        return module.getParameter(LogMonitor::Freeze);
    if (controlId == clearId)
        return module.getParameter(LogMonitor::ClearBuffer);
    // The activity area's id also falls through to null, so onControl would ignore it.
    return nullptr;
}

void MIDIMonitorGUI::onControl(wxCommandEvent& event)
{
    Parameter* p = getControlParameter(event.GetId());
    if (!p)
        return;
    if (event.GetId() == freezeId)
        p->setValue(freeze->GetValue());
    else
        p->setValue(true);  // a request on every click, also when one is pending
    commitParameter(&module, p);
}

void MIDIMonitorGUI::parametersChanged(const std::set<int>& ids)
{
    if (ids.count(LogMonitor::Activity)) {
        if (const Parameter* log = module.getParameter(LogMonitor::Activity)) {
            // The whole log is replaced, so the caret and the view are moved to the end afterwards
            // to keep the newest line in sight.
            activity->ChangeValue(wxString::FromUTF8(log->getStringValue()));
            activity->SetInsertionPointEnd();
            activity->ShowPosition(activity->GetLastPosition());
        }
    }
    if (ids.count(LogMonitor::Freeze)) {
        bool frozen = false;
        if (const Parameter* p = module.getParameter(LogMonitor::Freeze))
            p->getValue(frozen);
        freeze->SetValue(frozen);
    }
}

} // namespace tarvik
