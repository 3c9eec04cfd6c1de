/*
 * Adds a parameter menu and wheel stepping to the toolkit's drop-down list. A right click builds
 * the entries from the enabled state and the parameter's links, and the picked command goes to
 * ParameterMenu with the listener and the window id. The wheel changes the selection directly and
 * then reports it as if the user had picked an item.
 */
#include "widgets/controls/Choice.h"

#include "model/parameters/ParameterPool.h"
#include "widgets/GuiFonts.h"
#include "widgets/controls/ChoiceWheel.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterPopup.h"

#include <wx/intl.h>
#include <wx/menu.h>

wxIMPLEMENT_DYNAMIC_CLASS(Choice, wxChoice);

using tarvik::ParameterMenu;

Choice::Choice() = default;

Choice::Choice(wxWindow* parent, wxWindowID id, const wxSize& size, int count, const wxString* choices)
    : wxChoice(parent, id, wxDefaultPosition, size, count, choices, 0, wxDefaultValidator, "choice")
{
    SetFont(tarvik::GuiFonts::smallSystemFont());
    Bind(wxEVT_CONTEXT_MENU, &Choice::onContextMenu, this);
    Bind(wxEVT_MENU, &Choice::onMenuCommand, this, ParameterMenu::ResetToDefault, ParameterMenu::RemoveLinksFrom);
    Bind(wxEVT_MOUSEWHEEL, &Choice::onMouseWheel, this);
}

std::vector<int> Choice::parameterMenuItems() const
{
    if (!listener)
        return {};
    // A disabled ancestor, up to and including the top-level window, suppresses the menu too; the
    // walk stops there, so a dialog's own parent does not count.
    for (const wxWindow* w = this; w; w = w->GetParent()) {
        if (!w->IsThisEnabled())
            return {};
        if (w->IsTopLevel())
            break;
    }
    bool linked = false;
    // No parameter for this id counts as unlinked, which leaves the reset entry alone.
    if (tarvik::Parameter* parameter = listener->getControlParameter(GetId())) {
        std::vector<tarvik::ParameterLink> links;
        tarvik::ParameterPool::instance()->findLink(parameter, links);
        linked = !links.empty();
    }
    if (!linked)
        return {ParameterMenu::ResetToDefault};
    return {ParameterMenu::ResetToDefault, ParameterMenu::RemoveLinksTo, ParameterMenu::RemoveLinksFrom,
            ParameterMenu::ManageLinks};
}

void Choice::onContextMenu(wxContextMenuEvent&)
{
    tarvik::ParameterPopup::show(this, parameterMenuItems(), tarvik::ParameterPopup::Ids::CheckBox);
}

void Choice::onMenuCommand(wxCommandEvent& event)
{
    if (!listener)
        return;
    ParameterMenu::run(event.GetId(), listener, GetId());
}

void Choice::onMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        return;
    const int current = GetSelection();
    const int next =
        tarvik::ChoiceWheel::target(current, static_cast<int>(GetCount()), event.GetWheelRotation(), event.GetWheelDelta());
    // A further step at either end of the list gives the current item again, and no event goes
    // out.
    if (next == current)
        return;
    // SetSelection sends no event itself, so one is built by hand, after the change because
    // receivers read the control.
    SetSelection(next);
    wxCommandEvent selected(wxEVT_CHOICE, GetId());
    selected.SetEventObject(this);
    GetEventHandler()->ProcessEvent(selected);
    Refresh(true);
}
