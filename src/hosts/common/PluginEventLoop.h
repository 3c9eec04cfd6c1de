#pragma once

namespace tarvik {

// Some plug-ins only take their saved state once the program's event loop
// has run for a while after they were opened (the hosts' "load with event
// loop"). The program installs the pass that runs the GUI thread's pending
// events for a time; without one (a program without windows) the wait is
// skipped.
//
// GUI thread only.
class PluginEventLoop {
public:
    using Pass = void (*)(double seconds);
    static constexpr double kStateSeconds = 0.25;

    static void install(Pass pass);
    static Pass installed();
    // The installed pass for the time (in seconds).
    static void run(double seconds);
};

} // namespace tarvik
