/*
 * Creates text areas and moves text between them and their parameters, in UTF-8 on the parameter
 * side.
 */
#include "widgets/controls/text/TextAreas.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "widgets/controls/text/TextBox.h"

#include <algorithm>

namespace tarvik {

TextBox* newTextArea(wxWindow* parent, int id, const std::string& text, long style, int points)
{
    auto* area = new TextBox(parent, id, wxString(), wxSize(300, 190), style);
    const wxFont font(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    // Set before the text goes in, so that the text takes on this style.
    area->SetDefaultStyle(wxTextAttr(*wxBLACK, wxNullColour, font));
    if (!text.empty())
        area->SetValue(wxString::FromUTF8(text));
    return area;
}

bool commitTextArea(ParameterSource& owner, Parameter& parameter, wxTextCtrl& area, bool enter)
{
    // The break has to be in the area before its text is read, or it would be missing from the
    // stored value.
    if (enter)
        area.WriteText("\n");
    const std::string text = area.GetValue().utf8_string();
    std::string current;
    parameter.getValueText(current);
    // An unchanged text ends here, so it fires no update.
    if (text == current)
        return false;
    parameter.setValue(text);
    owner.fireParameterUpdate(&parameter, true);
    return true;
}

void replaceKeepingCaret(wxTextCtrl& area, const std::string& text)
{
    const long caret = area.GetInsertionPoint();
    // ChangeValue sends no text event, unlike SetValue, so showing a text does not look like an
    // edit.
    area.ChangeValue(wxString::FromUTF8(text));
    // A caret at 12 goes to 5 when the new text ends there.
    area.SetInsertionPoint(std::min(caret, area.GetLastPosition()));
}

} // namespace tarvik
