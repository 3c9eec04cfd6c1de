/*
 * Decides which parameter menu items a control offers and shows them at the mouse pointer. items
 * works out the ids from the control's enabled state, its parameter and the links in
 * ParameterPool; show turns those ids into labelled entries. Both calls need the same Ids value,
 * because an id such as 4001 gets a different label in each numbering.
 */
#include "widgets/controls/parameter/ParameterPopup.h"

#include "model/parameters/ParameterPool.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/controls/parameter/ParameterMenu.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace tarvik {

std::vector<int> ParameterPopup::items(const wxWindow* control, ControlListener* listener, Ids ids)
{
    if (!listener)
        return {};
    // IsThisEnabled tells a window's own state without its parents', hence the walk upwards. It
    // ends after the top-level window, so a disabled window that owns a dialog does not empty the
    // menu of a control inside it.
    for (const wxWindow* w = control; w; w = w->GetParent()) {
        if (!w->IsThisEnabled())
            return {};
        if (w->IsTopLevel())
            break;
    }
    Parameter* parameter = listener->getControlParameter(control->GetId());
    if (!parameter)
        return {};
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(parameter, links);
    if (ids == Ids::Slider) {
        std::vector<int> result{ParameterMenu::SliderSetValue, ParameterMenu::SliderResetToDefault};
        if (!links.empty())
            result.insert(result.end(), {ParameterMenu::SliderRemoveLinksTo, ParameterMenu::SliderRemoveLinksFrom,
                                         ParameterMenu::SliderManageLinks});
        return result;
    }
    std::vector<int> result{ParameterMenu::ResetToDefault};
    if (!links.empty())
        result.insert(result.end(),
                      {ParameterMenu::RemoveLinksTo, ParameterMenu::RemoveLinksFrom, ParameterMenu::ManageLinks});
    return result;
}

void ParameterPopup::show(wxWindow* control, const std::vector<int>& items, Ids ids)
{
    if (items.empty())
        return;
    wxMenu menu;
    for (int id : items) {
        // Slider ids are translated just to pick the label; the entry keeps its own id, which the
        // control's handler expects.
        switch (ids == Ids::Slider ? ParameterMenu::commandOfSliderId(id) : id) {
        case ParameterMenu::ResetToDefault:
            menu.Append(id, _("Reset to default value"));
            break;
        case ParameterMenu::ChangeValue:
            menu.Append(id, _("Set value"));
            break;
        case ParameterMenu::RemoveLinksTo:
            menu.Append(id, _("Remove all parameter links (to)"));
            break;
        case ParameterMenu::RemoveLinksFrom:
            menu.Append(id, _("Remove all parameter links (from)"));
            break;
        case ParameterMenu::ManageLinks:
            menu.Append(id, _("Manage parameter links"));
            break;
        default:
            break;
        }
    }
    // PopupMenu takes client coordinates and returns once the menu is dismissed, so the menu can
    // live on the stack.
    control->PopupMenu(&menu, control->ScreenToClient(wxGetMousePosition()));
}

} // namespace tarvik
