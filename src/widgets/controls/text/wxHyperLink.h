#pragma once
#include <wx/cursor.h>
#include <wx/stattext.h>

#include <string>

// A clickable label that opens its address with the desktop's default
// application (a web page in the browser, a mail address in the mail
// program): blue and underlined, a pointing hand under the mouse, purple
// once clicked. Only web and mail addresses are opened (LinkAddress), through
// the launcher with an argument vector, never a shell; an empty address
// makes the label inert. GUI thread only.
class wxHyperLink : public wxStaticText {
public:
    wxHyperLink();
    wxHyperLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url);
    ~wxHyperLink() override;

    // What a click did: true when the address was handed to the opener.
    bool open();

    wxString url;
    bool visited = false;
    wxCursor handCursor;
    wxColour linkColour;
    wxColour visitedColour;
    wxColour backgroundColour;

private:
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onClick(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onParentMouse(wxMouseEvent& event);

    // A GTK label has no window of its own and gets no enter or leave
    // events: the first motion over it counts as entering, a motion over the
    // parent or leaving the parent as leaving.
    bool hovering_ = false;

    wxDECLARE_DYNAMIC_CLASS(wxHyperLink);
};
