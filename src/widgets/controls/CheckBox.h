#pragma once
#include <wx/checkbox.h>

namespace tarvik {
class ControlListener;
}

// A check box bound to a module parameter, in the small system font. With a
// listener a right click offers the parameter menu (reset, links). Setting
// the value from code sends no event. GUI thread only.
class CheckBox : public wxCheckBox {
public:
    CheckBox(wxWindow* parent, wxWindowID id, const wxString& label);

    tarvik::ControlListener* listener = nullptr;

private:
    void onContextMenu(wxContextMenuEvent& event);
    void onMenuCommand(wxCommandEvent& event);
};
