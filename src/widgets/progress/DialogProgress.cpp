/*
 * Shows one long task at a time in a progress dialog. begin picks the dialog class, style and size
 * by look and works out a divisor that fits the task's 64-bit maximum into the gauge's int range;
 * update applies the same divisor and returns the dialog's answer on whether to go on. end drops
 * the dialog, and a new begin does so too for a task that was not ended.
 */
#include "widgets/progress/DialogProgress.h"

#include "widgets/progress/ProgressListenerDialog.h"

#include <wx/utils.h>

#include <algorithm>
#include <climits>

namespace tarvik {

DialogProgress& DialogProgress::instance()
{
    static DialogProgress progress;
    return progress;
}

DialogProgress::~DialogProgress() = default;

void DialogProgress::begin(const std::string& title, const std::string& message, int64_t maximum, Look look)
{
    others_.reset();
    dialog_.reset();
    maximum = std::max<int64_t>(maximum, 0);
    // Example: 5,000,000,000 / INT_MAX is 2, so the divisor is 3 and the range 1,666,666,666. A
    // maximum of 0 gives range 0, for which the dialog makes no gauge.
    divisor_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    const int range = static_cast<int>(maximum / divisor_);
    const int timed = wxwxProgressDialog::AutoHide | wxwxProgressDialog::ElapsedTime |
                      wxwxProgressDialog::EstimatedTime | wxwxProgressDialog::RemainingTime;
    const wxString titleText(title.c_str(), wxConvLibc), messageText(message.c_str(), wxConvLibc);
    switch (look) {
    case Look::Cancellable:
        dialog_ = std::make_unique<ProgressListenerDialog>(title, message, range, wxwxProgressDialog::AutoHide);
        break;
    case Look::Catalogue:
        dialog_ = std::make_unique<ProgressListenerDialog>(title, message, range,
                                                           wxwxProgressDialog::AppModal | wxwxProgressDialog::AutoHide);
        dialog_->SetSize(kScanWidth, kScanHeight);
        break;
    case Look::Timed:
        dialog_ = std::make_unique<wxwxProgressDialog>(titleText, messageText, range, timed);
        break;
    case Look::Scan:
        dialog_ = std::make_unique<wxwxProgressDialog>(titleText, messageText, range,
                                                       wxwxProgressDialog::AppModal | wxwxProgressDialog::AutoHide);
        // Wide enough for the paths of the plug-ins probed, where it was
        // centred at its fitting size.
        dialog_->SetSize(kScanWidth, kScanHeight);
        // Made after the dialog, which it is given as the one window to leave enabled.
        others_ = std::make_unique<wxWindowDisabler>(dialog_.get());
        break;
    }
}

bool DialogProgress::update(int64_t value, const std::string& message)
{
    // Without a dialog there is nothing to cancel, so the task goes on.
    if (!dialog_)
        return true;
    // A value equal to the maximum gives exactly the range, which is how the dialog recognises the
    // end.
    const int step = static_cast<int>(std::clamp<int64_t>(value, 0, INT64_MAX) / divisor_);
    return dialog_->Update(step, message.empty() ? wxString() : wxString(message.c_str(), wxConvLibc));
}

void DialogProgress::idle()
{
    if (dialog_)
        dialog_->Wait();
}

void DialogProgress::end()
{
    others_.reset();
    dialog_.reset();
}

} // namespace tarvik
