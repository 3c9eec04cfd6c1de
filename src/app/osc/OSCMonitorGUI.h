#pragma once
#include "app/osc/OSCToolFrame.h"
#include "osc/OSCMonitorView.h"

class CheckBox;
class TextBox;

namespace tarvik {

// The "OSC Monitor" window: the monitor's incoming, outgoing and
// non-processed lines in three read-only boxes (the monitor appends them on
// the GUI idle tick and empties a box past 500 lines), and the "Enable
// Monitoring" box, which switches the monitor and every other monitor
// window's box. The main window makes one, hidden, and toggles it. GUI
// thread only.
class OSCMonitorGUI : public OSCToolFrame, public OSCMonitorView {
public:
    static constexpr int kEnableMonitoringId = 10301;

    OSCMonitorGUI(wxWindow* parent, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxSize(430, 620));
    ~OSCMonitorGUI() override;

    void clearGroup(int group) override;
    void appendToGroup(int group, const std::string& text) override;

    // The box of a group (OSCMonitorView::Group).
    TextBox* box(int group) const;
    CheckBox* enableBox() const { return enableBox_; }

private:
    void onEnableMonitoring(wxCommandEvent& event);

    TextBox* nonProcessedBox_ = nullptr;
    TextBox* incomingBox_ = nullptr;
    TextBox* outgoingBox_ = nullptr;
    CheckBox* enableBox_ = nullptr;
};

} // namespace tarvik
