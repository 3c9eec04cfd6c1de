#pragma once
#include <wx/choice.h>

#include <vector>

namespace tarvik {
class ControlListener;
}

// The program's drop-down list, in the small system font. When it stands
// for a module parameter (listener set) a right click offers the parameter
// menu: "Reset to default value", and the three link items when the
// parameter takes part in a link. The mouse wheel steps through the items
// and sends the choice-selected event (without index or text: receivers read
// the control); setting the selection from code sends nothing.
// GUI thread only.
class Choice : public wxChoice {
public:
    Choice();
    Choice(wxWindow* parent, wxWindowID id, const wxSize& size = wxDefaultSize, int count = 0,
           const wxString* choices = nullptr);

    // The menu items the parameter menu would show now (ids 4000..4003 in
    // menu order); empty when no menu is shown (no listener, disabled).
    std::vector<int> parameterMenuItems() const;

    tarvik::ControlListener* listener = nullptr;

protected:
    void onContextMenu(wxContextMenuEvent& event);
    void onMenuCommand(wxCommandEvent& event);
    void onMouseWheel(wxMouseEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(Choice);
};
