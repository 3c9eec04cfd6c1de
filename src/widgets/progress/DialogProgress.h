#pragma once
#include "document/ProgressListener.h"

#include <cstdint>
#include <memory>
#include <string>

class wxwxProgressDialog;

namespace tarvik {

// Shows the core's long tasks (patch loading, media loading, the group
// catalogue) in the progress dialog: a cancellable task in the loaders'
// dialog with its Cancel button, any other in the plain one without it;
// elapsed, estimated and remaining times either way. Maxima past the
// gauge's range are scaled down. GuiSetup installs the one instance.
//
// GUI thread only.
class DialogProgress : public ProgressListener {
public:
    static DialogProgress& instance();
    ~DialogProgress() override;

    void begin(const std::string& title, const std::string& message, int64_t maximum, bool cancellable) override;
    bool update(int64_t value, const std::string& message) override;
    void end() override;
    void idle() override;

    // The dialog of the task under way, or null.
    wxwxProgressDialog* dialog() const { return dialog_.get(); }

private:
    DialogProgress() = default;

    std::unique_ptr<wxwxProgressDialog> dialog_;
    int64_t divisor_ = 1;
};

} // namespace tarvik
