/*
 * Draws a modeless progress dialog and keeps it responsive while the caller's work occupies the
 * GUI thread. The caller reports through Update or Pulse, which refresh the gauge, message and
 * times and then run finishStep, where one pass of the main loop lets button presses in. The
 * handlers for Cancel, Skip and close only record the request in state_ or skipRequested_; the
 * caller learns of it from the return value or the skip flag of a step. Wait serves stretches
 * without progress.
 */
#include "widgets/progress/wxwxProgressDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>

#include <glib.h>

#include <algorithm>
#include <ctime>

wxIMPLEMENT_CLASS(wxwxProgressDialog, wxDialog);

namespace {

// Wall-clock time, which can be set back during a task; the callers therefore compare with
// startTime before subtracting, as the unsigned difference would wrap.
unsigned long nowSeconds()
{
    return static_cast<unsigned long>(std::time(nullptr));
}

wxWindow* shownMainWindow()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // A hidden, dying or transient window is no fit parent; the dialog then has none and is
    // centred on the screen.
    if (!top || !top->IsShown() || top->IsBeingDeleted() || top->HasExtraStyle(wxWS_EX_TRANSIENT))
        return nullptr;
    return top;
}

} // namespace

// The style bits decide which controls exist, and the pointers of those left out stay null, so the
// other methods check them before use. Without CanAbort the state is Uncancellable, which makes
// OnClose refuse to close.
wxwxProgressDialog::wxwxProgressDialog(const wxString& title, const wxString& message, int maximum, int style)
    : wxDialog(shownMainWindow(), wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
    , style_(style)
    , state_(style & CanAbort ? Continue : Uncancellable)
    , maximum_(maximum)
{
    // Keeps this short-lived dialog from being taken as the parent of another one, by
    // shownMainWindow among others.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    auto* column = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    column->Add(message_, 0, wxLEFT | wxTOP, 16);
    if (maximum >= 1) {
        const int screen = wxDisplay(0u).GetClientArea().width;
        // A third of a narrow screen: 800 pixels give a gauge of 266.
        const int width = screen > 899 ? 300 : screen / 3;
        gauge_ = new wxGauge(this, wxID_ANY, maximum, wxDefaultPosition, wxSize(width, -1),
                             wxGA_HORIZONTAL | (style & Smooth ? wxGA_SMOOTH : 0), wxDefaultValidator, "gauge");
        column->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
        gauge_->SetValue(0);
    }
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    if (style & ElapsedTime)
        elapsed_ = addTime(grid, _("Elapsed time:"));
    if (style & EstimatedTime)
        estimated_ = addTime(grid, _("Estimated time:"));
    if (style & RemainingTime)
        remaining_ = addTime(grid, _("Remaining time:"));
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);
    if (elapsed_ || estimated_ || remaining_)
        startTime = nowSeconds();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (style & CanSkip) {
        skipButton_ = new wxButton(this, kSkipId, _("&Skip"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "button");
        buttons->Add(skipButton_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 8);
    }
    if (style & CanAbort) {
        cancel_ = new wxButton(this, wxID_CANCEL, wxGetStockLabel(wxID_CANCEL), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
        buttons->Add(cancel_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 8);
    }
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);

    SetSizer(column);
    const wxSize fit = column->ComputeFittingClientSize(this);
    SetMinClientSize(fit);
    SetClientSize(fit);
    if (GetParent())
        CentreOnParent(wxBOTH);
    else
        CentreOnScreen(wxBOTH);

    Bind(wxEVT_BUTTON, &wxwxProgressDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &wxwxProgressDialog::OnSkip, this, kSkipId);
    Bind(wxEVT_CLOSE_WINDOW, &wxwxProgressDialog::OnClose, this);

    Show();
    Enable();
    if (elapsed_)
        setText(elapsed_, tarvik::ProgressEstimate::timeText(0));
    // Paints at once, since the caller may go straight to work without returning to the event
    // loop. The qualified name is needed because this class's own Update hides the window's.
    wxWindow::Update();
}

wxStaticText* wxwxProgressDialog::addTime(wxSizer* grid, const wxString& label)
{
    grid->Add(new wxStaticText(this, wxID_ANY, label), 1, wxALIGN_RIGHT | wxTOP | wxRIGHT, 8);
    auto* value = new wxStaticText(this, wxID_ANY, _("unknown"));
    grid->Add(value, 1, wxALIGN_LEFT | wxTOP, 8);
    return value;
}

void wxwxProgressDialog::setText(wxStaticText* label, const wxString& text)
{
    // An unchanged text is not set again, which spares a redraw on each step.
    if (label && label->GetLabel() != text)
        label->SetLabel(text);
}

void wxwxProgressDialog::showTimes(unsigned long elapsed, unsigned long estimated, unsigned long remaining)
{
    auto text = [](unsigned long seconds) {
        const std::string t = tarvik::ProgressEstimate::timeText(seconds);
        return seconds == tarvik::ProgressEstimate::kUnknown ? _("Unknown") : wxString(t);
    };
    setText(elapsed_, text(elapsed));
    setText(estimated_, text(estimated));
    setText(remaining_, text(remaining));
}

bool wxwxProgressDialog::Update(int value, const wxString& message, bool* skip)
{
    if (gauge_)
        gauge_->SetValue(std::min(value, gauge_->GetRange()));
    // The gauge accepts no value beyond its range.
    if (!message.empty())
        setText(message_, message);
    // At value 0 no rate can be worked out, so the times stay as they are.
    if ((elapsed_ || estimated_ || remaining_) && value != 0) {
        const unsigned long now = nowSeconds();
        const unsigned long elapsed = now > startTime ? now - startTime : 0;
        estimate_.update(value, maximum_, elapsed);
        showTimes(elapsed, estimate_.estimated(), estimate_.remaining());
    }
    if (value == maximum_) {
        // A repeated call at the maximum has nothing left to do; without this check a dialog that
        // does not hide itself would go modal again.
        if (state_ == Finished)
            return true;
        state_ = Finished;
        if (style_ & AutoHide) {
            Hide();
        } else {
            if (cancel_) {
                // OnCancel may have disabled the button; it has to work again, since it now closes
                // the dialog.
                cancel_->Enable();
                cancel_->SetLabel(_("Close"));
            }
            if (skipButton_)
                skipButton_->Disable();
            if (message.empty())
                setText(message_, _("Done."));
            if (!wxEventLoopBase::GetActive())
                return false;
            wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
            // Shown modeless until now, the dialog is hidden and brought back by ShowModal, which
            // blocks until the user closes it. OnCancel ends that loop because state_ is already
            // Finished.
            Hide();
            ShowModal();
        }
        Refresh();
        wxWindow::Update();
        return true;
    }
    return finishStep(skip);
}

bool wxwxProgressDialog::Pulse(const wxString& message, bool* skip)
{
    if (gauge_)
        gauge_->Pulse();
    if (!message.empty())
        setText(message_, message);
    if (elapsed_ || estimated_ || remaining_) {
        const unsigned long now = nowSeconds();
        // A pulse carries no value, so only the elapsed time is known; estimate_ is left untouched
        // for later updates.
        showTimes(now > startTime ? now - startTime : 0, tarvik::ProgressEstimate::kUnknown,
                  tarvik::ProgressEstimate::kUnknown);
    }
    return finishStep(skip);
}

void wxwxProgressDialog::Wait()
{
    if (elapsed_) {
        const unsigned long now = nowSeconds();
        setText(elapsed_, tarvik::ProgressEstimate::timeText(now > startTime ? now - startTime : 0));
    }
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // The loop must not yield again from within a yield, so a nested call returns.
    if (loop && loop->IsYielding())
        return;
    if (loop) {
        // Only events that update the windows are dispatched here; clicks and keys wait for a
        // later pass.
        loop->YieldFor(wxEVT_CATEGORY_UI);
        return;
    }
    // Before the main loop runs (a scan at start-up) a loop of our own.
    wxGUIEventLoop own;
    // Makes the local loop the active one and puts the former one back when the scope ends.
    wxEventLoopActivator active(&own);
    own.YieldFor(wxEVT_CATEGORY_UI);
}

bool wxwxProgressDialog::finishStep(bool* skip)
{
    // One pass of the main loop without blocking, so that Cancel and Skip
    // are served; other windows stay enabled and get their events too.
    g_main_context_iteration(nullptr, FALSE);
    Refresh();
    wxWindow::Update();
    // A skip is reported once: the request is cleared and the button enabled for the next item. If
    // the caller passes no flag, or one already true, the request stays pending.
    if (skip && !*skip && skipRequested_) {
        *skip = true;
        skipRequested_ = false;
        if (skipButton_)
            skipButton_->Enable();
    }
    // A cancelled task gets false from each further step until the caller stops.
    return state_ != Canceled;
}

void wxwxProgressDialog::OnCancel(wxCommandEvent& event)
{
    // After the end the button reads "Close" and only has to leave the modal loop. Before that the
    // window stays up with its buttons disabled, and the next step tells the caller.
    if (state_ == Finished) {
        event.Skip();
        if (IsModal())
            EndModal(wxID_CANCEL);
        return;
    }
    state_ = Canceled;
    if (cancel_)
        cancel_->Disable();
    if (skipButton_)
        skipButton_->Disable();
}

void wxwxProgressDialog::OnSkip(wxCommandEvent&)
{
    if (skipButton_)
        skipButton_->Disable();
    skipRequested_ = true;
}

void wxwxProgressDialog::OnClose(wxCloseEvent& event)
{
    // A task that cannot be cancelled keeps its window; a finished one goes on to the default
    // close handling.
    if (state_ == Uncancellable) {
        event.Veto();
        return;
    }
    if (state_ == Finished) {
        event.Skip();
        return;
    }
    // Closing the window during the task counts as pressing Cancel. The close itself is vetoed
    // where possible, because the caller still uses the dialog and decides when it goes.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    OnCancel(cancel);
    if (event.CanVeto())
        event.Veto();
}
