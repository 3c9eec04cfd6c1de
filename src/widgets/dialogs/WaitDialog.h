#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <atomic>

#include <wx/timer.h>

namespace tarvik {

// A modal dialog with a message and a Cancel button that closes itself as
// soon as a flag owned by someone else turns true (another thread sets it).
// It looks at the flag on a 50 ms timer, so it notices it even while no
// other event arrives, and at idle events. The modal result is always
// wxID_CANCEL: the caller reads its flag afterwards. The close box is
// refused; only Cancel or the flag end the dialog. GUI thread only.
class WaitDialog : public ModalDialog {
public:
    static constexpr int kPollMilliseconds = 50;

    WaitDialog(wxWindow* parent, const std::string& title, const std::string& message,
               const std::atomic<bool>* flag);
    ~WaitDialog() override;

    int ShowModal() override;

private:
    void checkFlag();
    void onIdle(wxIdleEvent& event);
    void onTimer(wxTimerEvent& event);
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    const std::atomic<bool>* flag_;
    bool waitSeen_ = false;
    wxTimer timer_;
};

} // namespace tarvik
