#pragma once
#include "model/context/GUIContainer.h"

#include <wx/panel.h>

namespace tarvik {

// The base of module panels: a toolkit panel that is the module window's
// ContainedGUI. focusWindow (a control of the panel, or the panel itself)
// takes the keyboard focus each time the window is shown; null leaves the
// focus where it is. GUI thread only.
class ContainedPanel : public wxPanel, public ContainedGUI {
public:
    ContainedPanel(wxWindow* parent, wxWindowID id = wxID_ANY);

    void setFocus() override;

    wxWindow* focusWindow = nullptr;

protected:
    // The usual panel dress: window name "panel", tab traversal, no border,
    // the skin's background.
    void dressAsPanel();
    // Takes the sizer; its fitting size becomes the minimum and the current
    // client size.
    void takeSizer(wxSizer* sizer);
};

} // namespace tarvik
