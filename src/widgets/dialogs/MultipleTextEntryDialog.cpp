/*
 * Builds one text field per label and copies the fields back when the user confirms. The
 * constructor keeps the fields in textCtrls in label order, so one index serves labels, fields and
 * values alike. The toolkit calls TransferDataToWindow as the dialog opens, which can move the
 * focus away from the first field, and onOK ends the modal loop.
 */
#include "widgets/dialogs/MultipleTextEntryDialog.h"

#include "widgets/GuiFonts.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_CLASS(MultipleTextEntryDialog, ModalDialog);

MultipleTextEntryDialog::MultipleTextEntryDialog(wxWindow* parent, const wxString& title,
                                                 const std::vector<wxString>& labels,
                                                 const std::vector<wxString>& texts)
    : ModalDialog(parent, std::string(title.utf8_str()))
    , values(texts)
{
    // Gives each label exactly one value: three labels with one text get two empty fields, and
    // surplus texts are dropped.
    values.resize(labels.size());
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(5);
    auto* grid = new wxFlexGridSizer(2, 10, 10);
    for (size_t i = 0; i < labels.size(); ++i) {
        grid->Add(tarvik::DialogLayout::promptSizer(this, labels[i]), 1, wxALL, 5);
        auto* field = new wxTextCtrl(this, 666 + static_cast<int>(i), values[i], wxDefaultPosition,
                                     wxSize(75, -1), wxTE_PROCESS_ENTER);
        field->SetFont(tarvik::GuiFonts::smallSystemFont());
        grid->Add(field, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
        textCtrls.push_back(field);
    }
    column->Add(grid, 0, 0, 0);
    column->Add(tarvik::DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    SetSizer(column);
    fitToContents(true);
    if (!textCtrls.empty()) {
        textCtrls.front()->SelectAll();
        textCtrls.front()->SetFocus();
    }
    // The button and Return in a field share onOK; the fields report Return because of
    // wxTE_PROCESS_ENTER.
    Bind(wxEVT_BUTTON, &MultipleTextEntryDialog::onOK, this, wxID_OK);
    for (wxTextCtrl* field : textCtrls)
        field->Bind(wxEVT_TEXT_ENTER, &MultipleTextEntryDialog::onOK, this);
}

bool MultipleTextEntryDialog::TransferDataToWindow()
{
    // An index outside the list, -1 included, keeps the focus set by the constructor.
    if (selectedField >= 0 && selectedField < static_cast<int>(textCtrls.size())) {
        textCtrls[static_cast<size_t>(selectedField)]->SetFocus();
        textCtrls[static_cast<size_t>(selectedField)]->SelectAll();
    }
    return true;
}

void MultipleTextEntryDialog::onOK(wxCommandEvent&)
{
    for (size_t i = 0; i < textCtrls.size(); ++i)
        values[i] = textCtrls[i]->GetValue();
    EndModal(wxID_OK);
}
