/*
 * Builds the preferences pages inside a notebook and runs them as one modal transaction. The
 * constructor creates the pages, which load their settings at once, and addPane puts them in both
 * the notebook and panes_. Apply walks panes_, flushes if something was written and closes the
 * dialog; Cancel closes it without calling a page.
 */
#include "app/preferences/PrefDialog.h"

#include "app/preferences/DSPPane.h"
#include "app/preferences/DiskIOPane.h"
#include "app/preferences/MIDIPane.h"
#include "app/preferences/AUPane.h"
#include "app/preferences/VSTPane.h"
#include "app/preferences/RewirePane.h"
#include "app/preferences/UIPane.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"

#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace tarvik {

// flush starts as a call to flushConfig and is a public member, so a caller can replace it before
// Apply.
PrefDialog::PrefDialog(wxWindow* parent, const PrefServices& services)
    : ModalDialog(parent, _("Preferences").utf8_string(),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      flush([] { flushConfig(); }), services_(services)
{
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    notebook_ = new wxNotebook(panel_, kNotebookId, wxDefaultPosition, wxSize(550, 375), 0, "notebook");
    notebook_->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller());
    applySkinBackground(panel_);

    auto* book = new wxBoxSizer(wxVERTICAL);
    book->Add(notebook_, 1, wxEXPAND | wxALL, 5);
    book->SetMinSize(500, 350);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new PButton(panel_, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new PButton(panel_, wxID_OK, _("Apply")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(book, 1, wxEXPAND | wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    panel_->SetSizer(outer);

    // Built in this order (each page reads its settings as it is made),
    // shown in tab order below.
    auto* dsp = new DSPPane(notebook_, services_);
    auto* ui = new UIPane(notebook_, services_);
    auto* vst = new VSTPane(notebook_, services_);
    auto* rewire = new RewirePane(notebook_, services_);
    auto* disk = new DiskIOPane(notebook_);
    auto* au = new AUPane(notebook_, services_);
    auto* midi = new MIDIPane(notebook_, services_);
    // The casts give the list one element type, as the pages are of different classes. This order
    // also becomes the apply order, so the DSP page is applied sixth although it is built first.
    for (PrefPane* page : {static_cast<PrefPane*>(ui), static_cast<PrefPane*>(vst), static_cast<PrefPane*>(au),
                           static_cast<PrefPane*>(rewire), static_cast<PrefPane*>(disk),
                           static_cast<PrefPane*>(dsp), static_cast<PrefPane*>(midi)})
        addPane(page);

    // The notebook starts at 550 x 375 and grows to hold its largest page
    // whole.
    notebook_->SetMinSize(wxDefaultSize);
    wxSize bookSize = notebook_->GetBestSize();
    // IncTo raises each axis separately: a best size of 600 x 300 becomes 600 x 375.
    bookSize.IncTo(wxSize(550, 375));
    notebook_->SetMinSize(bookSize);

    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(panel_, 1, wxEXPAND);
    SetSizer(whole);
    fitToContents(true);

    // Both handlers listen for wxEVT_MENU, so a button that sent wxEVT_BUTTON instead would not
    // reach them.
    Bind(wxEVT_MENU, &PrefDialog::onApply, this, wxID_OK);
    Bind(wxEVT_MENU, &PrefDialog::onCancel, this, wxID_CANCEL);
}

void PrefDialog::run(wxWindow* parent, NodletInstance* instance, Patchbay* canvas)
{
    // The dialog lives on the stack: ShowModal blocks until EndModal, and the pages are destroyed
    // with it on return.
    PrefDialog dialog(parent, PrefServices::forOpenPatch(instance, canvas));
    dialog.ShowModal();
}

// panes_ only borrows the pointer; the page is a child window of the notebook, which destroys it.
void PrefDialog::addPane(PrefPane* pane)
{
    notebook_->AddPage(pane, wxString::FromUTF8(pane->getName()), false);
    panes_.push_back(pane);
}

// The match is exact, and some pages, such as the disk one, are named with translated text, so the
// name to look up can depend on the language.
PrefPane* PrefDialog::pane(const std::string& name) const
{
    for (PrefPane* page : panes_)
        if (page->getName() == name)
            return page;
    return nullptr;
}

bool PrefDialog::applyPanes()
{
    bool changed = false;
    // apply stands left of || so that each page runs even after an earlier one reported a change.
    for (PrefPane* page : panes_)
        changed = page->apply() || changed;
    if (changed) {
        Log::info("Preferences.apply change detected");
        if (flush)
            flush();
    }
    return changed;
}

void PrefDialog::onApply(wxCommandEvent&)
{
    // The result is ignored: the dialog ends with wxID_OK even when nothing was written.
    applyPanes();
    EndModal(wxID_OK);
}

void PrefDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
