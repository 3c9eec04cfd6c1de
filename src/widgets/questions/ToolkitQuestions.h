#pragma once
#include "document/UserQuestions.h"

#include <functional>
#include <string>

class wxWindow;

namespace tarvik {

// The patch loader's questions as the toolkit's modal dialogs: a message
// dialog with Yes and No and the question icon (message and caption through
// the message catalogue), and a file dialog for one existing file, window
// name "filedlg", with no wildcard. Both come up on the window that parent
// names when asked (null: no parent).
//
// GUI thread only.
class ToolkitQuestions : public UserQuestions {
public:
    using ParentWindow = std::function<wxWindow*()>;
    explicit ToolkitQuestions(ParentWindow parent);

    bool askYesNo(const std::string& message, const std::string& caption) override;
    bool chooseFile(const std::string& message, const std::string& folder, const std::string& name,
                    std::string& chosen) override;

private:
    wxWindow* parent() const;

    ParentWindow parent_;
};

} // namespace tarvik
