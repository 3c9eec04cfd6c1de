#include "widgets/controls/parameter/ParameterPopup.h"

#include "model/parameters/ParameterPool.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/controls/parameter/ParameterMenu.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace tarvik {

std::vector<int> ParameterPopup::items(const wxWindow* control, ControlListener* listener, bool withSetValue)
{
    if (!listener)
        return {};
    for (const wxWindow* w = control; w; w = w->GetParent()) {
        if (!w->IsThisEnabled())
            return {};
        if (w->IsTopLevel())
            break;
    }
    Parameter* parameter = listener->getControlParameter(control->GetId());
    if (!parameter)
        return {};
    std::vector<int> result{ParameterMenu::ResetToDefault};
    if (withSetValue)
        result.push_back(ParameterMenu::ChangeValue);
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(parameter, links);
    if (!links.empty()) {
        result.push_back(ParameterMenu::RemoveLinksTo);
        result.push_back(ParameterMenu::RemoveLinksFrom);
        result.push_back(ParameterMenu::ManageLinks);
    }
    return result;
}

void ParameterPopup::show(wxWindow* control, const std::vector<int>& items)
{
    if (items.empty())
        return;
    wxMenu menu;
    for (int id : items) {
        switch (id) {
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
        default:
            menu.Append(id, _("Manage parameter links"));
            break;
        }
    }
    control->PopupMenu(&menu, control->ScreenToClient(wxGetMousePosition()));
}

} // namespace tarvik
