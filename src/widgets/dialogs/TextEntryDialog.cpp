/*
 * Runs a one-line prompt whose text reaches value only on acceptance. Return is routed through the
 * virtual onOK, like the OK button, so a derived dialog changes both by overriding that one
 * method. An override that wants the typed text in value has to call accept or copy it itself.
 */
#include "widgets/dialogs/TextEntryDialog.h"

#include "widgets/GuiFonts.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_CLASS(TextEntryDialog, ModalDialog);

TextEntryDialog::TextEntryDialog(wxWindow* parent, const wxString& prompt, const wxString& title,
                                 const wxString& initial)
    : ModalDialog(parent, std::string(title.utf8_str()))
    , value(initial)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tarvik::DialogLayout::promptSizer(this, prompt), 0, wxALL, 10);

    textCtrl = new wxTextCtrl(this, kTextId, initial, wxDefaultPosition, wxSize(300, -1), wxTE_PROCESS_ENTER);
    textCtrl->SetFont(tarvik::GuiFonts::smallSystemFont());
    column->Add(textCtrl, 1, wxEXPAND | wxLEFT | wxRIGHT, 15);
    column->Add(tarvik::DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    SetSizer(column);
    fitToContents(true);
    textCtrl->SelectAll();
    textCtrl->SetFocus();

    // Binding the base method still calls a derived override, because a call through a pointer to
    // a virtual member is dispatched virtually.
    Bind(wxEVT_BUTTON, &TextEntryDialog::onOK, this, wxID_OK);
    Bind(wxEVT_TEXT_ENTER, &TextEntryDialog::onTextEnter, this, kTextId);
}

void TextEntryDialog::setText(const wxString& text)
{
    value = text;
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so handlers for user edits do not run.
    textCtrl->ChangeValue(text);
    textCtrl->SelectAll();
}

void TextEntryDialog::accept()
{
    value = textCtrl->GetValue();
    EndModal(wxID_OK);
}

void TextEntryDialog::onOK(wxCommandEvent&)
{
    accept();
}

void TextEntryDialog::onTextEnter(wxCommandEvent& event)
{
    onOK(event);
}
