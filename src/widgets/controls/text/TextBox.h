#pragma once
#include <wx/textctrl.h>

class wxMenuItem;

// The command event a TextBox sends, with its id and its text as the event's
// string, each time it loses the keyboard focus: owners bind it beside the
// text-enter command so that a value is committed by Return or by leaving
// the field.
wxDECLARE_EVENT(EVT_TEXTBOX_FOCUS_LOST, wxCommandEvent);

// The program's text field, in the small system font. While it has the
// keyboard focus the application's Paste menu item gives up its Ctrl+V
// shortcut, so that Ctrl+V pastes into the field; the shortcut comes back when
// the field loses the focus (the last focus event decides). Ctrl+V in the
// field pastes into it whatever shortcut tables the windows around it hold. Styles used:
// process-Enter, multi-line, rich text, URL detection. GUI thread only.
class TextBox : public wxTextCtrl {
public:
    TextBox();
    TextBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxSize& size = wxDefaultSize,
            long style = 0);

    // The field's best width holds this text (the widest value it shows),
    // measured whenever the toolkit asks, so also once it is on screen.
    void fitText(const wxString& widest);

    // The main window's Paste item (its shortcut is Ctrl+V); null for none.
    static void setPasteMenuItem(wxMenuItem* item);
    static wxMenuItem* pasteMenuItem();

protected:
    wxSize DoGetBestSize() const override;

private:
    wxString widest_;

    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onCharHook(wxKeyEvent& event);

    wxDECLARE_DYNAMIC_CLASS(TextBox);
};
