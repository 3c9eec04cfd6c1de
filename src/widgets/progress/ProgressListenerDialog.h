#pragma once
#include "widgets/progress/wxwxProgressDialog.h"

#include <string>

namespace tarvik {

// The progress dialog of the document and media loaders: texts as 8-bit
// strings (the C library's encoding), always a Cancel button and hidden at
// the maximum, whatever style the caller passes. GUI thread only.
class ProgressListenerDialog : public wxwxProgressDialog {
public:
    ProgressListenerDialog(const std::string& title, const std::string& message, int maximum, int style);
    ~ProgressListenerDialog() override;
};

} // namespace tarvik
