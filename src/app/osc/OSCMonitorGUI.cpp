/*
 * Shows monitor text in three boxes and keeps one enabled state across several windows. The
 * constructor enters each window in two places: a list shared by the windows, through which a tick
 * in one reaches the check boxes of the others, and the monitor's views, through which text
 * arrives in clearGroup and appendToGroup. Both calls find their target with box(), so a group it
 * does not know is ignored. The destructor leaves both places again.
 */
#include "app/osc/OSCMonitorGUI.h"

#include "osc/OSCMonitor.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/WindowHelpers.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <vector>

namespace tarvik {

namespace {

// Every monitor window, for the shared "Enable Monitoring" state.
std::vector<OSCMonitorGUI*>& monitorWindows()
{
    // Pointers without ownership: the constructor adds a window and the destructor takes it out,
    // so no entry outlives its window.
    static std::vector<OSCMonitorGUI*> windows;
    return windows;
}

} // namespace

OSCMonitorGUI::OSCMonitorGUI(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : OSCToolFrame(parent, _("OSC Monitor"), position, size, true, "OSCMonitorGUI")
{
    // The boxes scroll where the display cannot hold them (a small screen,
    // a high display scale).
    auto* panel = new ScrollArea(this, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
    applySkinBackground(panel);

    auto* inner = new wxFlexGridSizer(0, 1, 5, 5);
    inner->AddGrowableCol(0);
    // Pairs a label with the address of the member that receives its box, so the loop below fills
    // the three fields.
    const struct {
        const char* label;
        TextBox** box;
    } panes[] = {{"Incoming messages", &incomingBox_},
                 {"Outgoing messages", &outgoingBox_},
                 {"Non-processed messages", &nonProcessedBox_}};
    for (size_t i = 0; i < 3; ++i) {
        auto* group = new wxStaticBox(panel, wxID_ANY, wxGetTranslation(panes[i].label), wxDefaultPosition,
                                      wxDefaultSize, 0, "groupBox");
        auto* groupSizer = new wxStaticBoxSizer(group, wxVERTICAL);
        *panes[i].box = new TextBox(panel, wxID_ANY, wxEmptyString, wxSize(300, 160),
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH);
        groupSizer->Add(*panes[i].box, 1, wxEXPAND | wxALL, 0);
        inner->Add(groupSizer, 1, wxEXPAND | wxALL, 5);
        // With one column, group i lands in row i. Rows 0 to 2 share the spare height, while the
        // check box in row 3 keeps its own.
        inner->AddGrowableRow(i, 1);
    }
    enableBox_ = new CheckBox(panel, kEnableMonitoringId, _("Enable Monitoring"));
    enableBox_->SetValue(OSCMonitor::instance()->isEnabled());
    inner->Add(enableBox_, 0, wxEXPAND | wxALL, 5);
    panel->holdContent(inner, 10, 10);

    auto* outer = new wxFlexGridSizer(0, 1, 0, 0);
    outer->AddGrowableCol(0);
    outer->AddGrowableRow(0);
    outer->Add(panel, 1, wxEXPAND | wxALL, 0);
    SetSizer(outer);
    finishLayout();

    Bind(wxEVT_CHECKBOX, &OSCMonitorGUI::onEnableMonitoring, this, kEnableMonitoringId);
    // Registration comes last, when the boxes exist, so text from the monitor has somewhere to go.
    monitorWindows().push_back(this);
    OSCMonitor::instance()->addView(this);
}

OSCMonitorGUI::~OSCMonitorGUI()
{
    std::erase(monitorWindows(), this);
    if (OSCMonitor* monitor = OSCMonitor::existing())
        monitor->removeView(this);
}

TextBox* OSCMonitorGUI::box(int group) const
{
    switch (group) {
    case NonProcessed:
        return nonProcessedBox_;
    case Incoming:
        return incomingBox_;
    case Outgoing:
        return outgoingBox_;
    default:
        return nullptr;
    }
}

void OSCMonitorGUI::clearGroup(int group)
{
    if (TextBox* text = box(group))
        text->Clear();
}

void OSCMonitorGUI::appendToGroup(int group, const std::string& text)
{
    TextBox* target = box(group);
    if (!target)
        return;
    // Addresses come from the network: bytes that are not UTF-8 still show.
    wxString shown = wxString::FromUTF8(text);
    // FromUTF8 returns an empty string for malformed input, so an empty result from non-empty text
    // means failure. ISO 8859-1 gives every byte a character: a lone byte E9 fails as UTF-8 and
    // shows as é.
    if (shown.empty() && !text.empty())
        shown = wxString(text.data(), wxConvISO8859_1, text.size());
    target->AppendText(shown);
}

void OSCMonitorGUI::onEnableMonitoring(wxCommandEvent&)
{
    const bool on = enableBox_->GetValue();
    OSCMonitor::instance()->setEnabled(on);
    // This window is passed over because its box is where the new state came from.
    for (OSCMonitorGUI* other : monitorWindows())
        if (other != this)
            other->enableBox_->SetValue(on);
}

} // namespace tarvik
