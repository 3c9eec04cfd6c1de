#pragma once

namespace tarvik {

// SIGINT (Ctrl-C in the terminal) and SIGTERM taken as a request to close
// instead of ending the program on the spot: the handler only notes the
// signal, and the GUI thread's timer picks it up with take() and closes the
// main window in order (SIGTERM without any question).
//
// Threads: install and take on the GUI thread; the handler runs on
// whichever thread the signal lands on and only stores one lock-free atomic.
class TerminationSignals {
public:
    // Installs the handlers (once; later calls do nothing).
    static void install();
    // The signal noted since the last call (SIGINT or SIGTERM), else 0.
    static int take();
};

} // namespace tarvik
