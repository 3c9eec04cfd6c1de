/*
 * Reuses the base button's faces and state machine but turns a completed click into a menu instead
 * of a command. The press captures the mouse as usual; the release frees it, opens the menu and
 * then resets the state.
 */
#include "widgets/buttons/PPullUpButton.h"

#include <wx/menu.h>

namespace tarvik {

PPullUpButton::PPullUpButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& label)
    : PButton(parent, id, label, false, size)
{
    showArrow_ = true;
}

PPullUpButton::PPullUpButton(wxWindow* parent, wxWindowID id, const wxString& label)
    : PButton(parent, id, label, false)
{
}

PPullUpButton::~PPullUpButton()
{
    // Popping a menu up does not hand it to the window, so it is deleted here; null is fine.
    delete menu;
}

void PPullUpButton::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_UP) {
        const wxPoint p = event.GetPosition();
        const bool inside = p.x >= 0 && p.x < width_ && p.y >= 0 && p.y < height_;
        const PButtonState::Action action = state_.releasePullUp(inside, HasCapture(), menu != nullptr);
        carryOut(action);
        if (action.popUpMenu) {
            // Returns only after the menu has closed, so the button looks pressed until then. The
            // position is the button's lower left corner.
            PopupMenu(menu, 0, height_);
            state_.afterMenu(IsEnabled());
            Refresh(false);
        }
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        PButtonState::Action action = state_.press(HasCapture());
        // Drops the command that notifyOnPress would add to the press.
        action.sendCommand = false;
        carryOut(action);
    } else {
        carryOut(state_.other());
    }
}

} // namespace tarvik
