/*
 * Builds the common part of the preset dialogs in two steps. The constructor creates the controls
 * on a skinned panel and keeps their sizer in layout_ without attaching it. The subclass
 * constructor then adds its columns and rows and calls finishLayout, which attaches the sizer and
 * sizes and places the dialog. Only Cancel is bound here, so the action button's id needs a
 * handler in the subclass.
 */
#include "widgets/windows/PresetListDialog.h"

#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

PresetListDialog::PresetListDialog(wxWindow* parent, const std::string& title, Nodlet* m, int actionId,
                                   const wxString& actionLabel)
    : ModalDialog(parent, title)
    , module(m)
{
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    applySkinBackground(panel_);
    auto* main = new wxFlexGridSizer(1, 5, 5);
    main->AddGrowableCol(0);
    main->AddGrowableRow(0);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    list = new wxListCtrl(panel_, kListId, wxDefaultPosition, wxSize(350, 300), wxLC_REPORT, wxDefaultValidator,
                          "listCtrl");
    list->SetFont(GuiFonts::smallSystemFont());
    list->InsertColumn(0, _("Preset Name"), wxLIST_FORMAT_LEFT, 120);
    top->Add(list, 0, 0, 0);
    auto* side = new wxFlexGridSizer(1, 5, 5);
    side->Add(new PButton(panel_, actionId, actionLabel), 0, wxALL, 5);
    top->Add(side, 0, wxALL, 5);
    main->Add(top, 0, wxALL, 5);
    main->Add(new wxStaticLine(panel_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
              1, wxEXPAND, 0);
    main->Add(DialogLayout::skinnedCancelOkRow(panel_), 1,
              wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    layout_ = main;
    Bind(wxEVT_MENU, &PresetListDialog::onCancel, this, wxID_CANCEL);
}

void PresetListDialog::finishLayout()
{
    // The panel takes ownership of the sizer here; until then no window owns it, so a subclass has
    // to call this method once.
    panel_->SetSizer(layout_);
    layout_->Fit(panel_);
    // Fit has just given the panel its smallest size, which becomes both the minimum and the
    // starting client size of the dialog.
    SetMinClientSize(panel_->GetSize());
    SetClientSize(panel_->GetSize());
    CentreOnParent(wxBOTH);
    // Centring on a parent near the top of the screen can put the title bar too high: a dialog
    // placed at y = 20 moves down to 50 and keeps its x.
    if (GetPosition().y < 50)
        Move(GetPosition().x, 50);
}

void PresetListDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
