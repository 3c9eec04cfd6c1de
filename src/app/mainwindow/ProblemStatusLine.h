#pragma once
#include <string>

namespace tarvik {

class NodletMainWindow;

// Where a shown plug-in problem goes: the status text of the main window
// that is attached, while it is the application's top window (checked on
// the GUI thread; a line from another thread is handed to the window's
// status queue). With no window attached a problem is only logged.
//
// Threads: show from any thread that reports problems (never a processing
// thread: the reporter's ring brings those to an idle pass); attach and
// detach on the GUI thread.
class ProblemStatusLine {
public:
    // The status sink the plug-in hosts' problem reporter calls.
    static void show(const std::string& line);
    static void attach(NodletMainWindow* window);
    // Forgets the window when it is the attached one.
    static void detach(NodletMainWindow* window);
    static NodletMainWindow* attached();
};

} // namespace tarvik
