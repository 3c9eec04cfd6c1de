/*
 * Passes a menu command id on to the matching call of one Actions object shared by all callers, so
 * install has to run before a command can have an effect.
 */
#include "widgets/controls/ParameterMenu.h"

namespace tarvik {

namespace {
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

bool ParameterMenu::run(int command, ControlListener* listener, int controlId)
{
    // After this test 4003 is the one id left for the default branch below.
    if (command < ResetToDefault || command > RemoveLinksFrom)
        return false;
    // The id was recognised, so the answer is true although nothing runs.
    if (!actions)
        return true;
    switch (command) {
    case ResetToDefault:
        actions->resetToDefault(listener, controlId);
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
