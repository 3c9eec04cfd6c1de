#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// What long work on the GUI thread shows while it runs (loading a long media
// file, rebuilding the group library): the GUI installs its progress dialog;
// without one the work runs unseen.
//
// Threads: GUI thread; install at start-up and exit.
class ProgressListener {
public:
    // What the task's dialog shows besides its message and bar.
    enum class Look {
        Timed,        // elapsed, estimated and remaining times
        Cancellable,  // a Cancel button, no times
        Catalogue,    // a Cancel button, no times, holding the application, wide
        Scan,         // a plug-in scan: nothing more, in a wide dialog that the long paths fit
    };

    virtual ~ProgressListener() = default;

    // A task starts: its title, first message and the value that means done.
    virtual void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) = 0;
    // The task reached value (message empty: keep the last one). False when
    // the user pressed Cancel.
    virtual bool update(int64_t value, const std::string& message) = 0;
    // The task ended (also after a cancel); the dialog goes away.
    virtual void end() = 0;
    // The task waits between two updates (for a child process): the dialog
    // keeps painting and its times move on. Called often; nothing by default.
    virtual void idle() {}

    // Not owned; null while none is installed.
    static void install(ProgressListener* listener);
    static ProgressListener* installed();
    // The setting "UI.showProgressDialogs" (default 1) and an installed
    // listener: the listener to show progress with, or null.
    static ProgressListener* shown();
};

} // namespace tarvik
