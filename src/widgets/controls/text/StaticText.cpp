/*
 * Creates a wxStaticText and then sets its font; the default constructor leaves the font alone.
 */
#include "widgets/controls/text/StaticText.h"

#include "widgets/GuiFonts.h"

wxIMPLEMENT_DYNAMIC_CLASS(StaticText, wxStaticText);

StaticText::StaticText() = default;

StaticText::StaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size)
    : wxStaticText(parent, id, label, wxDefaultPosition, size, 0, "staticText")
{
    SetFont(tarvik::GuiFonts::smallSystemFont());
}
