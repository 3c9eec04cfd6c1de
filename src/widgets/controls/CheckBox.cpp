/*
 * Connects a check box to the parameter menu: a right click shows the menu, and the chosen command
 * comes back to the box, which then shows the value it produced.
 */
#include "widgets/controls/CheckBox.h"

#include "widgets/GuiFonts.h"
#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterPopup.h"

using tarvik::ParameterMenu;

CheckBox::CheckBox(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxCheckBox(parent, id, label)
{
    SetFont(tarvik::GuiFonts::smallSystemFont());
    Bind(wxEVT_CONTEXT_MENU, &CheckBox::onContextMenu, this);
    Bind(wxEVT_MENU, &CheckBox::onMenuCommand, this, ParameterMenu::ResetToDefault, ParameterMenu::RemoveLinksFrom);
}

void CheckBox::onContextMenu(wxContextMenuEvent&)
{
    using tarvik::ParameterPopup;
    ParameterPopup::show(this, ParameterPopup::items(this, listener, ParameterPopup::Ids::CheckBox),
                         ParameterPopup::Ids::CheckBox);
}

void CheckBox::onMenuCommand(wxCommandEvent& event)
{
    // kNoValue stands for "nothing to show": the box keeps its state unless run succeeds and
    // replaces it. A position of 0.5 checks the box, 0.49 clears it.
    double position = ParameterMenu::kNoValue;
    if (listener && ParameterMenu::run(event.GetId(), listener, GetId(), position) &&
        position != ParameterMenu::kNoValue)
        SetValue(position >= 0.5);
}
