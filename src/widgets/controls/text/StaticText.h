#pragma once
#include <wx/stattext.h>

// The program's label, in the small system font. GUI thread only.
class StaticText : public wxStaticText {
public:
    StaticText();
    StaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxSize& size = wxDefaultSize);

private:
    wxDECLARE_DYNAMIC_CLASS(StaticText);
};
