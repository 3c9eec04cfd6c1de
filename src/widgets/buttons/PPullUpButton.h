#pragma once
#include "widgets/buttons/PButton.h"

class wxMenu;

namespace tarvik {

// A PButton that pops up a menu under itself when clicked; the chosen item
// reaches the owner as the menu's own command, the button sends none. The
// sized form draws a "v" mark near the right edge from its first setLabel on;
// the label-sized form has none. The button owns the menu set on it (an
// owner that replaces or deletes the menu itself sets it to null first).
// GUI thread only.
class PPullUpButton : public PButton {
public:
    PPullUpButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& label);
    PPullUpButton(wxWindow* parent, wxWindowID id, const wxString& label);
    ~PPullUpButton() override;

    wxMenu* menu = nullptr;

protected:
    void onMouse(wxMouseEvent& event) override;
};

} // namespace tarvik
