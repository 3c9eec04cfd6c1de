#pragma once
#include <wx/dialog.h>

#include <string>

// The base of the program's modal dialogs. It maps Escape and Ctrl+period
// onto the dialog's Cancel button (id 5101) and Return and keypad Enter onto
// its OK button (id 5100), the program's owner-drawn PButtons included,
// which the toolkit's own dialog keys do not know. Callers construct a
// dialog as a local object, run ShowModal and read the results only after
// wxID_OK (5100). GUI thread only.
class ModalDialog : public wxDialog {
public:
    // The two initial sizes: the toolkit's default, or 500 x 500 (the list
    // dialogs). Every dialog fits itself to its sizer afterwards.
    enum InitialSize { DefaultSize, ListSize };

    ModalDialog();
    ModalDialog(wxWindow* parent, const std::string& title, long style = wxDEFAULT_DIALOG_STYLE,
                InitialSize size = DefaultSize);

    // Centres the dialog on the screen; a top edge above y 50 moves down
    // to 50.
    void centreOnScreen();

protected:
    // Makes the sizer's minimum the dialog's minimum and current client size
    // (and centres it when asked), now and again when the dialog is first
    // shown: the toolkit knows some controls' true sizes only then.
    void fitToContents(bool centre);
    void onCharHook(wxKeyEvent& event);

private:
    void applyFit(bool centre);
    void onShow(wxShowEvent& event);

    bool refitOnShow_ = false;
    bool centreOnShow_ = false;

    wxDECLARE_DYNAMIC_CLASS(ModalDialog);
};
