#pragma once

namespace tarvik {

// SIGINT (Ctrl-C in the terminal) and SIGTERM taken as a request to close
// instead of ending the program on the spot: the handler only notes the
// signal in a lock-free atomic and writes one byte to a pipe, whose read end
// the GUI thread watches in every event loop it runs (also inside a modal
// alert), so a signal is seen at once wherever the GUI thread waits.
//
// Threads: install, take and readFd on the GUI thread; the handler runs on
// whichever thread the signal lands on.
class TerminationSignals {
public:
    // Installs the handlers and makes the pipe (once; later calls do
    // nothing).
    static void install();
    // The signal noted last (SIGINT or SIGTERM) when any came since the
    // last call, else 0; count (when given) gets how many came: two that
    // land before the GUI thread looks (a slow machine) are still two.
    // Empties the pipe.
    static int take(int* count = nullptr);
    // The pipe's read end (readable while a signal waits), -1 before
    // install or when no pipe could be made.
    static int readFd();
};

} // namespace tarvik
