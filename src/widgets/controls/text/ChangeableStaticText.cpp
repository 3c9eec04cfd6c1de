/*
 * Opens the rename dialog on a double click and carries an accepted text to the label and then to
 * the listener.
 */
#include "widgets/controls/text/ChangeableStaticText.h"

#include "widgets/controls/text/ChangeableStaticTextListener.h"
#include "widgets/dialogs/RenameDialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(ChangeableStaticText, StaticText);

ChangeableStaticText::ChangeableStaticText() = default;

ChangeableStaticText::ChangeableStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                           const wxSize& size, ChangeableStaticTextListener* listener)
    : StaticText(parent, id, label, size)
    , listener(listener)
{
    Bind(wxEVT_LEFT_DCLICK, &ChangeableStaticText::onDoubleClick, this);
}

bool ChangeableStaticText::rename()
{
    // The label is read and written as plain text, so an ampersand in a name is not taken for a
    // mnemonic marker.
    tarvik::RenameDialog dialog(this, GetLabelText());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    SetLabelText(dialog.value);
    // Called after the label is set, so a listener that reads the label finds the new text.
    if (listener)
        listener->textChanged(GetId(), std::string(dialog.value.utf8_str()));
    return true;
}

void ChangeableStaticText::onDoubleClick(wxMouseEvent&)
{
    rename();
}
