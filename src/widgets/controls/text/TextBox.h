#pragma once
#include <wx/textctrl.h>

#include <vector>

class wxMenuItem;

// The command event a TextBox sends, with its id and its text as the event's
// string, each time it loses the keyboard focus: owners bind it beside the
// text-enter command so that a value is committed by Return or by leaving
// the field.
wxDECLARE_EVENT(EVT_TEXTBOX_FOCUS_LOST, wxCommandEvent);

// The program's text field, in the small system font. While it has the
// keyboard focus the application's Paste menu item gives up its Ctrl+V
// shortcut, so that Ctrl+V pastes into the field; the shortcut comes back when
// the field loses the focus (the last focus event decides). The edit keys
// act on the field's text whatever shortcut tables the windows around it
// hold: Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and Ctrl+Shift+Z or Ctrl+Y.
// Undo and redo step through the last 100 texts the user made while the
// field had the focus (the native field keeps none); a text set from code
// while the field has no focus starts the steps anew. Styles used: process-Enter,
// multi-line, rich text, URL detection. GUI thread only.
class TextBox : public wxTextCtrl {
public:
    TextBox();
    TextBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxSize& size = wxDefaultSize,
            long style = 0);

    // The field's best width holds this text (the widest value it shows),
    // measured whenever the toolkit asks, so also once it is on screen, and
    // the same whatever size the field was laid out at before.
    void fitText(const wxString& widest);

    // The main window's Paste item (its shortcut is Ctrl+V); null for none.
    static void setPasteMenuItem(wxMenuItem* item);
    static wxMenuItem* pasteMenuItem();

    void Undo() override;
    void Redo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;

protected:
    wxSize DoGetBestSize() const override;

private:
    wxString widest_;

    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onText(wxCommandEvent& event);
    // Shows a text of the undo or redo steps, the other list taking the
    // text shown now.
    void step(std::vector<wxString>& from, std::vector<wxString>& to);

    wxString shown_;
    std::vector<wxString> undo_;
    std::vector<wxString> redo_;
    bool stepping_ = false;

    wxDECLARE_DYNAMIC_CLASS(TextBox);
};
