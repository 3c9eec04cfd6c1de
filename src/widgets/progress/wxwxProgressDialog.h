#pragma once
#include "widgets/progress/ProgressEstimate.h"

#include <wx/dialog.h>

class wxButton;
class wxGauge;
class wxStaticText;

// The window of a long task that runs on the GUI thread: message, progress
// bar, optional elapsed, estimated and remaining times, optional Skip and
// Cancel. The task calls Update after each step (which also serves the
// buttons by running one pass of the event loop); Update answers false once
// the user cancelled. It never disables other windows, whatever the style.
// Style bits: 1 can abort (Cancel), 2 application modal (accepted, no
// effect), 4 hide at the maximum, 8 elapsed, 16 estimated, 32 smooth bar,
// 64 remaining, 128 can skip. GUI thread only.
class wxwxProgressDialog : public wxDialog {
public:
    enum Style {
        CanAbort = 1,
        AppModal = 2,
        AutoHide = 4,
        ElapsedTime = 8,
        EstimatedTime = 16,
        Smooth = 32,
        RemainingTime = 64,
        CanSkip = 128
    };
    enum State { Uncancellable = -1, Canceled = 0, Continue = 1, Finished = 2 };
    static constexpr int kSkipId = 32000;

    wxwxProgressDialog(const wxString& title, const wxString& message, int maximum, int style);

    virtual bool Update(int value, const wxString& message = wxString(), bool* skip = nullptr);
    virtual bool Pulse(const wxString& message = wxString(), bool* skip = nullptr);
    // Between two steps while the task waits (a probe in a child process):
    // the elapsed time moves on and the dialog paints and follows the
    // window manager. Only window events are handled here; clicks and keys
    // wait for the next step.
    void Wait();

    void OnCancel(wxCommandEvent& event);
    void OnSkip(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    int state() const { return state_; }
    wxStaticText* messageLabel() const { return message_; }
    wxGauge* gauge() const { return gauge_; }
    wxStaticText* elapsedLabel() const { return elapsed_; }
    wxStaticText* estimatedLabel() const { return estimated_; }
    wxStaticText* remainingLabel() const { return remaining_; }
    wxButton* cancelButton() const { return cancel_; }
    wxButton* skipButton() const { return skipButton_; }
    // Seconds since the start; tests move the start back.
    unsigned long startTime = 0;

private:
    wxStaticText* addTime(wxSizer* grid, const wxString& label);
    static void setText(wxStaticText* label, const wxString& text);
    void showTimes(unsigned long elapsed, unsigned long estimated, unsigned long remaining);
    bool finishStep(bool* skip);

    wxStaticText* message_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* elapsed_ = nullptr;
    wxStaticText* estimated_ = nullptr;
    wxStaticText* remaining_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxButton* skipButton_ = nullptr;
    int style_;
    int state_;
    int maximum_;
    bool skipRequested_ = false;
    tarvik::ProgressEstimate estimate_;

    wxDECLARE_CLASS(wxwxProgressDialog);
};
