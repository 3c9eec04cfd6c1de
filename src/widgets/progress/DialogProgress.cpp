#include "widgets/progress/DialogProgress.h"

#include "widgets/progress/ProgressListenerDialog.h"

#include <algorithm>
#include <climits>

namespace tarvik {

DialogProgress& DialogProgress::instance()
{
    static DialogProgress progress;
    return progress;
}

DialogProgress::~DialogProgress() = default;

void DialogProgress::begin(const std::string& title, const std::string& message, int64_t maximum, bool cancellable)
{
    dialog_.reset();
    maximum = std::max<int64_t>(maximum, 0);
    divisor_ = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    const int range = static_cast<int>(maximum / divisor_);
    const int style = wxwxProgressDialog::AutoHide | wxwxProgressDialog::ElapsedTime |
                      wxwxProgressDialog::EstimatedTime | wxwxProgressDialog::RemainingTime;
    if (cancellable)
        dialog_ = std::make_unique<ProgressListenerDialog>(title, message, range, style);
    else
        dialog_ = std::make_unique<wxwxProgressDialog>(wxString(title.c_str(), wxConvLibc),
                                                       wxString(message.c_str(), wxConvLibc), range, style);
}

bool DialogProgress::update(int64_t value, const std::string& message)
{
    if (!dialog_)
        return true;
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
    dialog_.reset();
}

} // namespace tarvik
