/*
 * Translates between the two numberings of the parameter menu and passes commands on to one shared
 * Actions object. A slider id has to go through commandOfSliderId before run, because the same
 * number can mean different actions: 4001 sets a value on a slider but is ManageLinks as a
 * command. An unknown slider id becomes 0, which run refuses.
 */
#include "widgets/controls/parameter/ParameterMenu.h"

namespace tarvik {

namespace {
// A plain pointer: the installed object must stay alive until it is replaced or removed.
ParameterMenu::Actions* actions = nullptr;
} // namespace

void ParameterMenu::install(Actions* installed)
{
    actions = installed;
}

ParameterMenu::Actions* ParameterMenu::installed()
{
    return actions;
}

int ParameterMenu::commandOfSliderId(int id)
{
    switch (id) {
    case SliderResetToDefault: return ResetToDefault;
    case SliderSetValue: return ChangeValue;
    case SliderManageLinks: return ManageLinks;
    case SliderRemoveLinksTo: return RemoveLinksTo;
    case SliderRemoveLinksFrom: return RemoveLinksFrom;
    default: return 0;
    }
}

int ParameterMenu::sliderIdOf(int command)
{
    for (int id = SliderResetToDefault; id <= SliderRemoveLinksFrom; ++id)
        if (commandOfSliderId(id) == command)
            return id;
    return 0;
}

bool ParameterMenu::run(int command, ControlListener* listener, int controlId)
{
    double position = kNoValue;
    return run(command, listener, controlId, position);
}

bool ParameterMenu::run(int command, ControlListener* listener, int controlId, double& position)
{
    // Cleared first, so that a refused command also leaves a defined answer.
    position = kNoValue;
    if (command < ResetToDefault || command > ChangeValue)
        return false;
    // True tells that the id was known, not that an action ran.
    if (!actions)
        return true;
    switch (command) {
    case ResetToDefault:
        position = actions->resetToDefault(listener, controlId);
        break;
    case ChangeValue:
        position = actions->changeValue(listener, controlId);
        break;
    case ManageLinks:
        actions->manageLinks(listener, controlId);
        break;
    case RemoveLinksTo:
        actions->removeLinksTo(listener, controlId);
        break;
    default:
        actions->removeLinksFrom(listener, controlId);
        break;
    }
    return true;
}

} // namespace tarvik
