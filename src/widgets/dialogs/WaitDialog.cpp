/*
 * Keeps a modal loop running until the user cancels or a shared flag turns true. ShowModal runs
 * the timer for the length of the loop; timer and idle events both lead to checkFlag, which ends
 * the dialog through onCancel, the same path as the button. The flag is only read here and must
 * outlive the dialog.
 */
#include "widgets/dialogs/WaitDialog.h"

#include "util/Log.h"
#include "widgets/GuiFonts.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

WaitDialog::WaitDialog(wxWindow* parent, const std::string& title, const std::string& message,
                       const std::atomic<bool>* flag)
    : ModalDialog(parent, title)
    , flag_(flag)
    , timer_(this)
{
    Log::info("WaitDialog::");
    auto* grid = new wxFlexGridSizer(1, 5, 5);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    grid->Add(new StaticText(this, wxID_ANY, wxString::FromUTF8(message)), 1, wxALL, 5);
    grid->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 1,
              wxEXPAND, 0);
    auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    cancel->SetFont(GuiFonts::smallSystemFont());
    grid->Add(cancel, 1, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // When the program limits idle events to windows that ask for them, this style is what lets
    // onIdle run.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    SetSizer(grid);
    fitToContents(false);

    Bind(wxEVT_BUTTON, &WaitDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_IDLE, &WaitDialog::onIdle, this);
    Bind(wxEVT_TIMER, &WaitDialog::onTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &WaitDialog::onClose, this);
}

WaitDialog::~WaitDialog()
{
    timer_.Stop();
}

int WaitDialog::ShowModal()
{
    // Started first because the modal call returns only when the dialog has ended.
    timer_.Start(kPollMilliseconds);
    const int result = ModalDialog::ShowModal();
    timer_.Stop();
    return result;
}

void WaitDialog::checkFlag()
{
    // A null flag leaves the ending to the user. The acquire load, paired with a release store in
    // the setting thread, makes what that thread wrote before the store visible here.
    if (waitSeen_ || !flag_ || !flag_->load(std::memory_order_acquire))
        return;
    // Set before onCancel so that a later timer or idle event does not end the dialog a second
    // time.
    waitSeen_ = true;
    Log::info("WaitDialog::onIdle wait done");
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    onCancel(cancel);
}

void WaitDialog::onIdle(wxIdleEvent& event)
{
    checkFlag();
    event.Skip();
}

void WaitDialog::onTimer(wxTimerEvent&)
{
    checkFlag();
}

void WaitDialog::onCancel(wxCommandEvent&)
{
    Log::info("WaitDialog::onCancel");
    timer_.Stop();
    // EndModal is valid only while the modal loop runs.
    if (IsModal())
        EndModal(wxID_CANCEL);
}

// Without Skip the event stops here, so the toolkit's own close handler, which would cancel the
// dialog, does not run.
void WaitDialog::onClose(wxCloseEvent& event)
{
    Log::info("WaitDialog::onClose ");
    // A close that cannot be refused (the program is quitting) ends the wait.
    if (!event.CanVeto()) {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        onCancel(cancel);
        event.Skip();
    }
}

} // namespace tarvik
