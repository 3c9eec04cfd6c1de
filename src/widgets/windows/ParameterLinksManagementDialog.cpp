/*
 * Shows a set of producer-to-listener links and cuts the selected one in the parameter pool. The
 * constructor copies the links, fills the list from the copy and tags each row with its index
 * there. The selection handlers switch the Remove button on and off, and onRemove goes from the
 * selected row through its tag back to the link. No handler shrinks the copy, so the tags stay
 * valid while rows disappear.
 */
#include "widgets/windows/ParameterLinksManagementDialog.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/ParameterSource.h"
#include "widgets/GuiFonts.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

namespace {

// A null parameter gives an empty text and one without an owner keeps the dot, as in ".Rate"; a
// link whose listener is null therefore reads "Osc 1.Frequency->".
std::string endText(const Parameter* p)
{
    if (!p)
        return std::string();
    const ParameterSource* owner = p->getOwner();
    return (owner ? owner->getName() : std::string()) + "." + p->getName();
}

} // namespace

std::string ParameterLinksManagementDialog::rowText(const ParameterLink& link)
{
    return endText(link.producer) + "->" + endText(link.listener);
}

ParameterLinksManagementDialog::ParameterLinksManagementDialog(wxWindow* parent,
                                                               const std::vector<ParameterLink>& given)
    : ModalDialog(parent, _("Parameter links").utf8_string(),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, ListSize)
    , links(given)
{
    auto* main = new wxFlexGridSizer(1, 0, 0);
    main->SetFlexibleDirection(wxBOTH);
    // Rows count from 0, so this is the list's row: the list, not the prompt or the buttons, takes
    // the extra height when the dialog is resized.
    main->AddGrowableRow(1);
    main->AddGrowableCol(0);
    main->Add(DialogLayout::promptSizer(this, "Parameter Links"), 0, wxALL, 10);

    linksList = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(400, 100), wxLC_REPORT | wxLC_SINGLE_SEL,
                               wxDefaultValidator, "listCtrl");
    linksList->SetFont(GuiFonts::smallSystemFont());
    linksList->InsertColumn(0, _("Links"), wxLIST_FORMAT_LEFT, 400);
    for (size_t i = 0; i < links.size(); ++i) {
        const long row = linksList->InsertItem(static_cast<long>(i), wxString::FromUTF8(rowText(links[i])));
        linksList->SetItemData(row, static_cast<long>(i));
    }
    main->Add(linksList, 1, wxEXPAND | wxLEFT | wxRIGHT, 15);

    auto* remove = new wxButton(this, kRemoveId, _("Remove"));
    remove->SetFont(GuiFonts::smallSystemFont());
    // No row is selected yet; onItemSelected enables the button.
    remove->Enable(false);
    main->Add(remove, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    main->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    main->Add(DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    SetSizer(main);
    fitToContents(true);
    linksList->SetFocus();

    Bind(wxEVT_LIST_ITEM_SELECTED, &ParameterLinksManagementDialog::onItemSelected, this, kListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &ParameterLinksManagementDialog::onItemDeselected, this, kListId);
    Bind(wxEVT_BUTTON, &ParameterLinksManagementDialog::onRemove, this, kRemoveId);
}

void ParameterLinksManagementDialog::onItemSelected(wxListEvent&)
{
    // The button is not kept in a field, so it is looked up by its id.
    if (wxWindow* remove = FindWindow(kRemoveId))
        remove->Enable(true);
}

void ParameterLinksManagementDialog::onItemDeselected(wxListEvent&)
{
    if (wxWindow* remove = FindWindow(kRemoveId))
        remove->Enable(false);
}

void ParameterLinksManagementDialog::onRemove(wxCommandEvent&)
{
    // The search starts before the first row and gives -1 when nothing is selected; the list
    // allows a single selection, so the first hit is the only one.
    const long row = linksList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    // The tag is used, not the row number. After row 0 of three is removed, the new row 0 still
    // carries 1 and so unlinks links[1].
    const auto k = static_cast<size_t>(linksList->GetItemData(row));
    if (k < links.size())
        ParameterPool::instance()->unlink(links[k].producer, links[k].listener, nullptr);
    linksList->DeleteItem(row);
}

} // namespace tarvik
