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
    // The signal noted since the last call (SIGINT or SIGTERM), else 0;
    // empties the pipe.
    static int take();
    // The pipe's read end (readable while a signal waits), -1 before
    // install or when no pipe could be made.
    static int readFd();
};

} // namespace tarvik
