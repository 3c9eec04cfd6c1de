/*
 * Adds CanAbort and AutoHide to the caller's style, so the base dialog starts out cancellable and
 * hides itself at the maximum.
 */
#include "widgets/progress/ProgressListenerDialog.h"

namespace tarvik {

ProgressListenerDialog::ProgressListenerDialog(const std::string& title, const std::string& message, int maximum,
                                               int style)
    : wxwxProgressDialog(wxString(title.c_str(), wxConvLibc), wxString(message.c_str(), wxConvLibc), maximum,
                         style | CanAbort | AutoHide)
{
}

ProgressListenerDialog::~ProgressListenerDialog() = default;

} // namespace tarvik
