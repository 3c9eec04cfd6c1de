/*
 * Builds the sizers that dialogs share: a prompt block and two styles of Cancel and OK row. The
 * controls become children of the window passed in, while the returned sizer belongs to no layout
 * until the caller adds it.
 */
#include "widgets/dialogs/DialogLayout.h"

#include "widgets/GuiFonts.h"
#include "widgets/buttons/PButton.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace tarvik {

wxSizer* DialogLayout::promptSizer(wxDialog* dialog, const wxString& prompt)
{
    wxSizer* text = dialog->CreateTextSizer(prompt);
    if (text && !text->GetChildren().empty())
        if (wxWindow* first = text->GetChildren().front()->GetWindow())
            first->SetFont(GuiFonts::smallSystemFont());
    // The result is never null, so a caller can add it without a check; with no text sizer it gets
    // an empty one.
    return text ? text : new wxBoxSizer(wxVERTICAL);
}

wxSizer* DialogLayout::okCancelRow(wxDialog* dialog)
{
    // OK is created first, which puts it first in tab order, although the row shows Cancel on the
    // left.
    auto* ok = new wxButton(dialog, wxID_OK, _("OK"));
    auto* cancel = new wxButton(dialog, wxID_CANCEL, _("Cancel"));
    ok->SetFont(GuiFonts::smallSystemFont());
    cancel->SetFont(GuiFonts::smallSystemFont());
    ok->SetDefault();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(cancel, 0, wxLEFT | wxRIGHT, 6);
    row->Add(ok, 0, wxLEFT | wxRIGHT, 6);
    return row;
}

wxSizer* DialogLayout::skinnedCancelOkRow(wxWindow* panel)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new PButton(panel, wxID_CANCEL, _("Cancel")), 0, wxALL | wxALIGN_BOTTOM, 5);
    row->Add(new PButton(panel, wxID_OK, _("OK")), 0, wxALL | wxALIGN_BOTTOM, 5);
    return row;
}

} // namespace tarvik
