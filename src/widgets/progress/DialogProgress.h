#pragma once
#include "document/ProgressListener.h"

#include <cstdint>
#include <memory>
#include <string>

class wxwxProgressDialog;
class wxWindowDisabler;

namespace tarvik {

// Shows the core's long tasks (patch loading, media loading, the group
// catalogue, the plug-in scans) in the progress dialog: a cancellable task
// (media loading) in the loaders' dialog with its Cancel button and no
// times, the catalogue's the same at kScanWidth x kScanHeight; a timed one
// in the plain dialog with elapsed, estimated and remaining times; a scan
// in the plain dialog with its message and bar alone, kScanWidth x
// kScanHeight, the program's other windows disabled until the scan ends (a
// patch edited while plug-in code runs under the probe, or a press left
// holding the mouse when the scan's summary comes up, is what a scan must
// not meet).
// Maxima past the gauge's range are scaled down. GuiSetup installs the one
// instance.
//
// GUI thread only.
class DialogProgress : public ProgressListener {
public:
    static DialogProgress& instance();
    ~DialogProgress() override;

    static constexpr int kScanWidth = 600, kScanHeight = 180;

    void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) override;
    bool update(int64_t value, const std::string& message) override;
    void end() override;
    void idle() override;

    // The dialog of the task under way, or null.
    wxwxProgressDialog* dialog() const { return dialog_.get(); }

private:
    DialogProgress() = default;

    // After the dialog, so that the windows come back before it goes.
    std::unique_ptr<wxwxProgressDialog> dialog_;
    std::unique_ptr<wxWindowDisabler> others_;
    int64_t divisor_ = 1;
};

} // namespace tarvik
